// Which starts open the window (none, or files and folders to list) and
// the menu entry that hands the file manager's files to it.
#include <gtest/gtest.h>

#include <filesystem>

#include "cli/commands.h"
#include "core/settings/ini_file.h"
#include "support/test_env.h"

namespace pictaro {
namespace {

using test::TempDir;

TEST(OpensWindow, FilesAndFoldersOpenTheWindowCommandsDoNot) {
  TempDir dir;
  test::WriteFile(dir / "a.jpg", "");
  std::filesystem::create_directories(dir / "album");
  const std::string file = dir / "a.jpg", folder = dir / "album", missing = dir / "gone.jpg";
  struct Case {
    std::vector<std::string> Args;
    bool Window;
  };
  const Case cases[] = {
      {{}, true},
      {{file}, true},
      {{folder, file}, true},
      {{missing, file}, true},  // one that has gone does not send the rest to the command line
      {{missing}, false},       // a typo stays an unknown command
      {{"convert", file}, false},
      {{"gallery", "--out", folder, file}, false},
      {{"help"}, false},
      {{"--help"}, false},
      {{"-x", file}, false},
      {{""}, false},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const auto& a : c.Args) shown += "[" + a + "]";
    EXPECT_EQ(cli::OpensWindow(c.Args), c.Window) << shown;
  }
}

TEST(OpensWindow, AnUnknownWordIsAUsageError) {
  TempDir dir;
  test::RunResult r = test::RunProgram({test::PictaroBinary(), "conver", "x.jpg"}, "",
                                       {"PICTARO_CONFIG_DIR=" + (dir / "cfg")});
  EXPECT_EQ(r.ExitCode, 2);
  EXPECT_NE(r.Err.find("unknown command \"conver\""), std::string::npos) << r.Err;
}

TEST(DesktopEntry, OffersThePictureTypesTheEngineReads) {
  const std::string path = test::SourceDir() + "/data/kestrelle-pictaro.desktop";
  const IniFile entry = IniFile::Load(path);
  // %F: the file manager passes every selected file (and folder) at once.
  EXPECT_EQ(entry.Get("Desktop Entry", "Exec"), "pictaro %F");
  const std::string types = entry.Get("Desktop Entry", "MimeType").value_or("");
  for (const char* type : {"image/jpeg", "image/png", "image/gif", "image/bmp", "image/tiff", "image/vnd.zbrush.pcx",
                           "image/x-pcx", "image/webp"})
    EXPECT_NE((";" + types).find(std::string(";") + type + ";"), std::string::npos) << type;
  PICTARO_SKIP_WITHOUT_TOOL("/usr/bin/desktop-file-validate");
  test::RunResult r = test::RunProgram({"/usr/bin/desktop-file-validate", path});
  EXPECT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  EXPECT_EQ(r.Out + r.Err, "");  // not even a hint
}

// The commands start without Qt: `pictaro` needs none of its libraries, and
// the window is the program pictaro-window beside it, which it starts in its
// place (the window tests start `pictaro` with files and see the window).
TEST(OpensWindow, CommandsLoadNoQtAndTheWindowIsItsOwnProgram) {
  if (!test::HaveTool("/usr/bin/readelf")) GTEST_SKIP() << "readelf not installed";
  const test::RunResult needed = test::RunProgram({"/usr/bin/readelf", "-d", test::PictaroBinary()});
  ASSERT_EQ(needed.ExitCode, 0) << needed.Err;
  EXPECT_NE(needed.Out.find("libjpeg"), std::string::npos);
  EXPECT_EQ(needed.Out.find("libQt6"), std::string::npos) << needed.Out;
  const std::string window = std::filesystem::path(test::PictaroBinary()).parent_path() / "pictaro-window";
  const bool hasWindow = std::filesystem::exists(window);
  EXPECT_EQ(test::RunProgram({test::PictaroBinary(), "--has-window"}).ExitCode, hasWindow ? 0 : 1);
  if (hasWindow) {
    const test::RunResult windowNeeds = test::RunProgram({"/usr/bin/readelf", "-d", window});
    EXPECT_NE(windowNeeds.Out.find("libQt6Widgets"), std::string::npos);
  }
}

}  // namespace
}  // namespace pictaro
