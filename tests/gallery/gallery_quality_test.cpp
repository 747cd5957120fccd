// A large Modern album as the web's audit tools judge it: Lighthouse
// scores, axe-core and html-validate, in the system Chromium, with the npm
// packages at the versions pinned in tests/gallery/npm.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <iostream>

#include "support/image_fixtures.h"
#include "support/test_env.h"

namespace pictaro::test {
namespace {

namespace fs = std::filesystem;

TEST(GalleryQuality, ALargeAlbumScoresHighInLighthouseAndPassesAxeAndTheValidator) {
  // The pages are the same text in every build; the normal run judges them
  // and the sanitizer run spends its time on memory checks instead.
  if (kSanitizerBuild) GTEST_SKIP() << "judged in the normal build";
  PICTARO_SKIP_WITHOUT_TOOL("/usr/bin/chromium");
  PICTARO_SKIP_WITHOUT_TOOL("/usr/bin/node");
  PICTARO_SKIP_WITHOUT_TOOL("/usr/bin/npm");
  // The packages go beside the build's programs, installed once.
  const std::string modules = (fs::path(PictaroBinary()).parent_path().parent_path() / "npm-gallery-checks").string();
  RunResult install = RunProgram({"/bin/bash", SourceDir() + "/scripts/npm_tools.sh", modules});
  ASSERT_EQ(install.ExitCode, 0) << install.Out << install.Err;

  TempDir dir;
  const std::string album = dir / "album", web = dir / "web";
  fs::create_directories(album);
  for (int i = 1; i <= 2000; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/photo%04d.jpg", i);
    SaveImage(GradientImage(160 + i % 7 * 20, 120, i), album + name, 85);
  }
  RunResult g = RunProgram({PictaroBinary(), "gallery", "--quiet", "--style", "modern", "--heading", "Two thousand",
                            "--set", "FileName=1", "--out", web, album},
                           "", {"PICTARO_CONFIG_DIR=" + (dir / "cfg")});
  ASSERT_EQ(g.ExitCode, 0) << g.Err;
  ASSERT_TRUE(FileExists(web + "/page80.html"));  // 25 a page

  RunResult q = RunProgram({"/usr/bin/node", SourceDir() + "/tests/gallery/quality_check.mjs", modules, web,
                            "index.html", "tn_photo0001_sm.html"});
  if (q.ExitCode == 77) GTEST_SKIP() << q.Out;
  std::cout << q.Out;  // the scores, for the record
  EXPECT_EQ(q.ExitCode, 0) << q.Out << q.Err;
  for (const char* page : {"index.html", "tn_photo0001_sm.html"})
    for (const char* check : {"axe-core finds no violation", "html-validate finds no error"})
      EXPECT_NE(q.Out.find(std::string("CHECKED ") + page + ": " + check), std::string::npos) << page << check;
  EXPECT_NE(q.Out.find("SCORE tn_photo0001_sm.html accessibility 1"), std::string::npos) << q.Out;
}

}  // namespace
}  // namespace pictaro::test
