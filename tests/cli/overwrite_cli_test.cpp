// A second run into the same folder: skips are counted and named, and
// --overwrite number keeps both.
#include <filesystem>
#include <gtest/gtest.h>

#include "support/image_fixtures.h"
#include "support/test_env.h"

namespace pictaro {
namespace {

namespace fs = std::filesystem;
using test::RunProgram;
using test::RunResult;
using test::TempDir;

// Each test gets its own temporary home, and every run points HOME and the settings folder into
// it, so the output folders and stored settings start out empty.
struct OverwriteCli : ::testing::Test {
  TempDir home;
  RunResult Pictaro(std::vector<std::string> args) {
    args.insert(args.begin(), test::PictaroBinary());
    return RunProgram(args, "", {"HOME=" + home.Path(), "PICTARO_CONFIG_DIR=" + (home / "cfg")});
  }
  // Two new pictures, told apart by their width.
  std::vector<std::string> Batch(const std::string& folder, int width) {
    // a.png is `width` wide and b.png is width+1, both 10 high. With --size original the output
    // width shows which batch and which file it came from: Batch("day3", 40) gives 40 and 41.
    fs::create_directories(home / folder);
    test::SaveImage(test::GradientImage(width, 10), home / (folder + "/a.png"));
    test::SaveImage(test::GradientImage(width + 1, 10), home / (folder + "/b.png"));
    return {home / (folder + "/a.png"), home / (folder + "/b.png")};
  }
  // Reads a converted file back and reports its width, which identifies its source as described
  // for Batch.
  int Width(const std::string& path) {
    TImageComponent c;
    test::LoadImage(c, path);
    return c.Bitmap().Width();
  }
};

TEST_F(OverwriteCli, SecondRunSkipsVisiblyOrKeepsBothWithNewNumbers) {
  // Every run uses the website preset at original size into home/web, the extra options go before
  // the file paths, and each call writes a fresh batch.
  auto run = [&](const std::string& folder, int width, std::vector<std::string> extra) {
    std::vector<std::string> args{"convert", "--preset", "website", "--size", "original", "--out", home / "web"};
    args.insert(args.end(), extra.begin(), extra.end());
    for (const auto& f : Batch(folder, width)) args.push_back(f);
    return Pictaro(args);
  };
  RunResult r = run("day1", 20, {});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  // The website preset renames outputs to filename_NN.jpg, so this first run fills filename_01 and
  // filename_02.
  EXPECT_NE(r.Err.find("Finished: 2 converted, 0 skipped (target exists), 0 errors\n"), std::string::npos) << r.Err;

  // The same names again: skipped, said so, exit 0, the old files kept.
  r = run("day2", 30, {});
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  // The skip line names both the source and the existing target it would have written.
  EXPECT_NE(r.Err.find("skipped " + (home / "day2/a.png") + ": " + (home / "web/filename_01.jpg") + " exists\n"),
            std::string::npos)
      << r.Err;
  EXPECT_NE(r.Err.find("Finished: 0 converted, 2 skipped (target exists), 0 errors"), std::string::npos) << r.Err;
  // Width 20 is the day1 picture, so the day2 picture (width 30) did not replace it.
  EXPECT_EQ(Width(home / "web/filename_01.jpg"), 20);
  // The same batch again with --json: the targets still exist, so each JSON line gives the result
  // and the reason.
  r = run("day2", 30, {"--json"});
  EXPECT_NE(r.Out.find("\"result\":\"skipped\",\"reason\":\"target exists\""), std::string::npos) << r.Out;

  // Keep both: the new pictures take the next free numbers, nothing skipped.
  r = run("day3", 40, {"--overwrite", "number"});
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_NE(r.Err.find("Finished: 2 converted, 0 skipped (target exists), 0 errors"), std::string::npos) << r.Err;
  // 01 and 02 still hold day1's widths 20 and 21, and day3's 40 and 41 went to 03 and 04, the next
  // free numbers.
  EXPECT_EQ(Width(home / "web/filename_01.jpg"), 20);
  EXPECT_EQ(Width(home / "web/filename_02.jpg"), 21);
  EXPECT_EQ(Width(home / "web/filename_03.jpg"), 40);
  EXPECT_EQ(Width(home / "web/filename_04.jpg"), 41);
  // --dry-run shows the same names.
  r = run("day4", 50, {"--overwrite", "number", "--dry-run"});
  // 01 to 04 are now taken, so the dry run plans day4's pair for 05 and 06.
  EXPECT_NE(r.Out.find(home / "day4/a.png -> " + (home / "web/filename_05.jpg")), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find(home / "day4/b.png -> " + (home / "web/filename_06.jpg")), std::string::npos) << r.Out;
}

// With OutRename=0 each output keeps its source name. a.jpg and "a (2).jpg" already exist, so
// a.png should go to "a (3).jpg", while b.jpg is free and gets no bracket.
TEST_F(OverwriteCli, KeepBothWithSourceNamesAddsANumberInBrackets) {
  auto files = Batch("in", 20);
  fs::create_directories(home / "out");
  // The existing files are 5 and 6 pixels wide, so they cannot be confused with the new outputs of
  // width 20 and 21.
  test::SaveImage(test::GradientImage(5, 5), home / "out/a.jpg");
  test::SaveImage(test::GradientImage(6, 6), home / "out/a (2).jpg");
  RunResult r = Pictaro({"convert", "--set", "OutRename=0", "--size", "original", "--overwrite", "number", "--out",
                         home / "out", files[0], files[1]});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  // The existing files are untouched, and each new picture got the name shown.
  EXPECT_EQ(Width(home / "out/a.jpg"), 5);
  EXPECT_EQ(Width(home / "out/a (2).jpg"), 6);
  EXPECT_EQ(Width(home / "out/a (3).jpg"), 20);
  EXPECT_EQ(Width(home / "out/b.jpg"), 21);
}

}  // namespace
}  // namespace pictaro
