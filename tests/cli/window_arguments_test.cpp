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

}  // namespace
}  // namespace pictaro
