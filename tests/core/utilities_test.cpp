/*
 * Covers small helpers used around a batch run: extension and file-name checks, text splitting,
 * folder creation with its warning, window placement on screens and in the ini file, opening
 * documents with error prompts, and where the settings and pictures folders are found.
 * ScriptedPrompter records each message instead of showing it, and RecordingOpener records each
 * open without launching anything, so the tests can read back what a user would have seen.
 */
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>

#include "core/platform/folders.h"
#include "core/platform/shell.h"
#include "core/util/ensure_folder.h"
#include "core/util/name_checks.h"
#include "core/util/text_tokens.h"
#include "core/util/window_position.h"
#include "support/scripted_prompter.h"
#include "support/test_env.h"

namespace pictaro {
namespace {

using test::ScriptedPrompter;
using test::TempDir;
using test::WriteFile;

// Only the extension of the last path component counts, and case is ignored. A dot in a folder
// name neither matches nor hides a match, and "photo.jp" fails because the whole extension must
// match. A bare "*" entry matches a name with no extension.
TEST(NameChecks, ExtensionListAndInvalidCharacters) {
  EXPECT_TRUE(MatchesExtensionList("photo.JPEG", kImageExtensionList));
  EXPECT_TRUE(MatchesExtensionList("/a.b/photo.Tif", kImageExtensionList));
  EXPECT_FALSE(MatchesExtensionList("photo.jp", kImageExtensionList));
  EXPECT_FALSE(MatchesExtensionList("photo", kImageExtensionList));
  EXPECT_FALSE(MatchesExtensionList("/dir.jpg/photo", kImageExtensionList));
  EXPECT_TRUE(MatchesExtensionList("photo", "*.jpg;*;"));
  EXPECT_TRUE(HasInvalidNameChars("a:b"));
  // Each of the nine characters alone marks a name invalid, while spaces, digits and non-ASCII
  // letters do not.
  for (char c : std::string("\\/:*?\"<>|")) EXPECT_TRUE(HasInvalidNameChars(std::string("x") + c)) << c;
  EXPECT_FALSE(HasInvalidNameChars("Holiday 2026 Ä"));
}

TEST(TextTokens, BeforeAndAfter) {
  // TextBefore returns the whole text when the separator is absent and an empty string when the
  // text starts with it. TextAfter with true takes what follows the last separator.
  EXPECT_EQ(TextBefore("*.bmp - Windows Bitmap", " "), "*.bmp");
  EXPECT_EQ(TextBefore("abc", " "), "abc");
  EXPECT_EQ(TextBefore(" abc", " "), "");
  EXPECT_EQ(TextAfter("*.bmp", '*'), ".bmp");
  EXPECT_EQ(TextAfter("abc", '*'), "abc");
  EXPECT_EQ(TextAfter("a/b/c", '/', true), "c");
}

TEST(EnsureFolder, CreatesParentsOrShowsTheMessage) {
  TempDir dir;
  ScriptedPrompter ask;
  // Missing parents are created along the way. A path under a regular file fails, and with the
  // second argument true no message is shown.
  EXPECT_TRUE(EnsureFolder(dir / "a/b/c", false, &ask));
  EXPECT_TRUE(ask.Shown.empty());
  WriteFile(dir / "file", "x");
  EXPECT_FALSE(EnsureFolder(dir / "file/sub", true, &ask));
  EXPECT_TRUE(ask.Shown.empty());
  // The message gives the system's reason, and no list of characters
  // that only other systems forbid.
  const struct {
    std::string Folder;
    std::string Reason;
  } cases[] = {
      {dir / "file/sub", "Not a directory"},
      {dir / (std::string(300, 'x') + "/sub"), "File name too long"},
  };
  for (const auto& c : cases) {
    ask.Shown.clear();
    std::string reason;
    // The reason is the system's error text for each failure (a path below a file, or a
    // 300-character name component), and the same text ends the prompt.
    EXPECT_FALSE(EnsureFolder(c.Folder, false, &ask, &reason));
    EXPECT_EQ(reason, c.Reason);
    ASSERT_EQ(ask.Shown.size(), 1u);
    EXPECT_EQ(ask.Shown[0].Caption, "Could Not Create Folder");
    EXPECT_EQ(ask.Shown[0].Text,
              "The Folder: \n\n" + c.Folder + "\n\ndoes not exist and could not be created:\n\n" + c.Reason);
    EXPECT_EQ(ask.Shown[0].Icon, PromptIcon::Warning);
  }
}

TEST(WindowPosition, FitRectInto) {
  TRect area{0, 0, 1280, 1024};
  // FitRectInto moves a rectangle back inside the area without resizing it: 3000..3600 is 600
  // wide, so it ends at 1280 and starts at 680. A rectangle larger than the area is pinned at the
  // left and top edges.
  EXPECT_EQ(FitRectInto(area, {3000, 10, 3600, 410}), (TRect{680, 10, 1280, 410}));
  EXPECT_EQ(FitRectInto(area, {-50, -20, 550, 380}), (TRect{0, 0, 600, 400}));
  EXPECT_EQ(FitRectInto(area, {100, 100, 1500, 1200}), (TRect{0, 0, 1400, 1100}));  // larger: left/top edges
  // Centering uses integer halves: (1281 - 640) / 2 = 320 and (1024 - 490) / 2 = 267.
  EXPECT_EQ(CenterOnWorkArea({0, 0, 1281, 1024}, 640, 490), (TRect{320, 267, 960, 757}));
}

TEST(WindowPosition, RestoreAndSave) {
  TempDir dir;
  std::string ini = dir / "forminfo.ini";
  TScreens screens{{{0, 0, 1280, 1000}, {1280, 0, 2560, 1000}}, {0, 0, 1280, 1000}};
  TRect current{0, 0, 640, 490};
  // No file, or a section with only Left and Top, gives no position.
  EXPECT_FALSE(RestoreFormPosition(ini, "frmBatch", true, screens, current, true, false));
  WriteFile(ini, "[frmBatchPosition]\nLeft=-1\nTop=5\n");
  EXPECT_FALSE(RestoreFormPosition(ini, "frmBatch", true, screens, current, true, false));

  WriteFile(ini, "[frmBatchPosition]\nLeft=3000\nTop=10\nRight=3600\nBottom=410\nState=1\n");
  auto r = RestoreFormPosition(ini, "frmBatch", true, screens, current, true, false);
  ASSERT_TRUE(r);
  // The rectangle is fitted into the default area (0,0,1280,1000), which moves it left to 680.
  EXPECT_EQ(r->Bounds, (TRect{680, 10, 1280, 410}));  // no monitor holds (3000,10): default area
  EXPECT_FALSE(r->State.has_value());

  WriteFile(ini, "[frmBatchPosition]\nLeft=1300\nTop=10\nRight=1308\nBottom=600\nState=1\n");
  r = RestoreFormPosition(ini, "frmBatch", true, screens, current, false, false);
  ASSERT_TRUE(r);
  // The left edge lies on the second monitor and stays at 1300. The current width of 640 replaces
  // the stored 8, giving 1940, and the stored State 1 is read back as maximized.
  EXPECT_EQ(r->Bounds, (TRect{1300, 10, 1940, 600}));  // width 8 is not applied; second monitor kept
  EXPECT_EQ(r->State, TWindowState::Maximized);

  // A saved position reads back unchanged when it fits the screens.
  ASSERT_TRUE(SaveFormPosition(ini, "frmWizard", {10, 20, 110, 220}, TWindowState::Normal));
  r = RestoreFormPosition(ini, "frmWizard", false, screens, current, false, false);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->Bounds, (TRect{10, 20, 110, 220}));
}

struct RecordingOpener : DocumentOpener {
  std::vector<std::string> Opened;
  int Result = kShellOk;
  // Records each file and returns Result, so a test can choose any shell code without launching a
  // program.
  int Open(const std::string& file, const std::string&, const std::string&) override {
    Opened.push_back(file);
    return Result;
  }
};

TEST(Shell, TooLongPathIsRefusedWithBothMessages) {
  RecordingOpener opener;
  ScriptedPrompter ask;
  // A path of PATH_MAX characters is refused before the opener is called. The user sees the
  // too-long message first and then the not-found error.
  OpenDocument(std::string(PATH_MAX, 'a'), opener, ask);
  EXPECT_TRUE(opener.Opened.empty());
  ASSERT_EQ(ask.Shown.size(), 2u);
  EXPECT_EQ(ask.Shown[0].Text, kPathTooLongMessage);
  EXPECT_EQ(ask.Shown[1].Caption, "Error");
  EXPECT_EQ(ask.Shown[1].Text, "Unable to execute file:\n\nThe specified file was not found.");
}

TEST(Shell, ErrorsAndSuccess) {
  RecordingOpener opener;
  ScriptedPrompter ask;
  OpenDocument("/some/help.html", opener, ask);
  EXPECT_EQ(opener.Opened, std::vector<std::string>{"/some/help.html"});
  EXPECT_TRUE(ask.Shown.empty());
  opener.Result = kShellNoAssociation;
  OpenDocument("/some/file.xyz", opener, ask);
  ASSERT_EQ(ask.Shown.size(), 1u);
  EXPECT_EQ(ask.Shown[0].Text,
            "Unable to execute file:\n\nThere is no application associated with the given filename extension.");
  // A code with no text of its own gets the general message.
  EXPECT_EQ(ShellErrorReason(99), "An unknown error occurred when trying to load file in associated application.");
  XdgOpener real;
  // The real opener returns the not-found code for a path that does not exist.
  EXPECT_EQ(real.Open("/no/such/file.html", "", ""), kShellFileNotFound);
}

TEST(Folders, SettingsFolderOrderAndPicturesFolder) {
  TempDir home;
  test::ScopedEnv h("HOME", home.Path().c_str());
  test::ScopedEnv x("XDG_CONFIG_HOME", nullptr);
  {
    test::ScopedEnv c("PICTARO_CONFIG_DIR", (home / "cfg").c_str());
    // The override variable wins, and the result ends with a slash.
    EXPECT_EQ(SettingsFolder(), home / "cfg/");
  }
  test::ScopedEnv c("PICTARO_CONFIG_DIR", nullptr);
  // Without the override, and with XDG_CONFIG_HOME unset, the folder is under HOME/.config.
  EXPECT_EQ(SettingsFolder(), home / ".config/kestrelle-pictaro/");
  EXPECT_EQ(UserPicturesFolder(), home.Path());
  std::filesystem::create_directory(home / "Documents");
  // UserPicturesFolder prefers the pictures entry of user-dirs.dirs, then Pictures, then
  // Documents, then HOME itself, as this test builds them up one by one.
  EXPECT_EQ(UserPicturesFolder(), home / "Documents");
  std::filesystem::create_directory(home / "Pictures");
  EXPECT_EQ(UserPicturesFolder(), home / "Pictures");
  std::filesystem::create_directories(home / ".config");
  std::filesystem::create_directory(home / "Bilder");
  WriteFile(home / ".config/user-dirs.dirs", "# x\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
  EXPECT_EQ(UserPicturesFolder(), home / "Bilder");
}

}  // namespace
}  // namespace pictaro
