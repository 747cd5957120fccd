// The publishing window's state and rules without its window: the profiles
// listed and selected as the profile commands end, the publish list, and
// what "Upload Now..." and the buttons allow.
#include <gtest/gtest.h>

#include "core/publish/profile.h"
#include "core/publish/publish_window_model.h"
#include "support/scripted_prompter.h"
#include "support/test_env.h"

namespace pictaro {
namespace {

// Each test gets its own temporary config folder through PICTARO_CONFIG_DIR, so profiles saved
// here never meet another test's. PICTARO_KEYRING is set to 0. Members are built in declaration
// order, so dir exists before config points at it; they are destroyed in reverse, so the variables
// are restored before the folder goes.
struct PublishModelTest : ::testing::Test {
  test::TempDir dir;
  test::ScopedEnv config{"PICTARO_CONFIG_DIR", dir.Path().c_str()};
  test::ScopedEnv keyring{"PICTARO_KEYRING", "0"};
  test::ScriptedPrompter ask;

  // Saves a profile that has only a host name. The profile saved last becomes the current server
  // that LoadProfiles selects.
  static void Store(const std::string& name, const std::string& host) {
    TProfile p;
    p.HostName = host;
    p.Save(name);
  }
};

TEST_F(PublishModelTest, WithoutProfilesNothingIsSelectedAndUploadNowExplains) {
  TPublishWindowModel m;
  m.LoadProfiles();
  // -1 means no entry is selected.
  EXPECT_EQ(m.Selected(), -1);
  EXPECT_FALSE(m.ProfileCommandsEnabled());
  EXPECT_FALSE(m.CanEdit());
  EXPECT_FALSE(m.RemoveSelected(ask));
  EXPECT_TRUE(ask.Shown.empty()) << "nothing to remove, nothing asked";
  // CanPublish reports its refusal through the prompter: exactly one message, and false.
  EXPECT_FALSE(m.CanPublish(ask));
  ASSERT_EQ(ask.Shown.size(), 1u);
  EXPECT_EQ(ask.Shown[0].Text,
            "There is no server profile to publish to. Add one with the button beside \"Publish Files To\".");
}

TEST_F(PublishModelTest, SelectsTheCurrentServerElseTheFirst) {
  Store("Alpha", "a.example.com");
  Store("Beta", "b.example.com");  // the last saved is the current server
  TPublishWindowModel m;
  m.LoadProfiles();
  EXPECT_EQ(m.ProfileNames(), (std::vector<std::string>{"Alpha", "Beta"}));
  // Beta was saved last, so it is the current server and is selected at index 1, although Alpha is
  // listed first.
  EXPECT_EQ(m.Selected(), 1);
  EXPECT_EQ(m.Profile().HostName, "b.example.com");
  EXPECT_TRUE(m.ProfileCommandsEnabled());
  m.Select(0);
  EXPECT_EQ(m.Profile().HostName, "a.example.com");
  // Select stores the choice as the current server as well as loading that profile.
  EXPECT_EQ(CurrentServerName(), "Alpha") << "the selection is remembered";
  EXPECT_TRUE(m.CanPublish(ask));
  EXPECT_TRUE(ask.Shown.empty());
}

TEST_F(PublishModelTest, AddEndsOnTheSavedProfileOrGoesOnWithTheSelectedOne) {
  Store("Home Site", "home.example.com");
  TPublishWindowModel m;
  m.LoadProfiles();

  // Cancelled: the dialog's new-profile values give way to the selection.
  m.BeginAdd();
  // BeginAdd puts a fresh "Untitled" profile into Profile(). The dialog edits it until AddEnded.
  EXPECT_EQ(m.Profile().ProfileName, "Untitled");
  m.Profile().HostName = "typed.example.com";
  // nullopt means the dialog was cancelled. The model reloads the selected stored profile, and the
  // typed host is dropped.
  m.AddEnded(std::nullopt);
  EXPECT_EQ(m.Selected(), 0);
  EXPECT_EQ(m.Profile().HostName, "home.example.com");

  // A new name is listed last and selected; the profile is what was saved.
  m.BeginAdd();
  m.Profile().HostName = "other.example.com";
  // The caller saves the profile. AddEnded only lists the returned name and selects it.
  m.Profile().Save("Other");
  m.AddEnded(std::string("Other"));
  EXPECT_EQ(m.ProfileNames(), (std::vector<std::string>{"Home Site", "Other"}));
  EXPECT_EQ(m.Selected(), 1);
  EXPECT_EQ(m.Profile().HostName, "other.example.com");

  // A name listed already (other letter case) selects that entry.
  m.AddEnded(std::string("HOME SITE"));
  EXPECT_EQ(m.ProfileNames().size(), 2u);
  EXPECT_EQ(m.Selected(), 0);

  // Cancelled with nothing listed: the new-profile values stay.
  test::TempDir empty;
  // From here on the store points at an empty folder, so the model below finds no profiles.
  test::ScopedEnv other{"PICTARO_CONFIG_DIR", empty.Path().c_str()};
  TPublishWindowModel none;
  none.LoadProfiles();
  none.BeginAdd();
  none.Profile().HostName = "typed.example.com";
  none.AddEnded(std::nullopt);
  EXPECT_EQ(none.Selected(), -1);
  EXPECT_EQ(none.Profile().HostName, "");
}

TEST_F(PublishModelTest, EditRenamesTheEntryOrReloadsTheStoredProfile) {
  Store("Home Site", "home.example.com");
  Store("Other", "other.example.com");
  TPublishWindowModel m;
  m.LoadProfiles();
  ASSERT_EQ(m.Selected(), 1);
  ASSERT_TRUE(m.CanEdit());

  m.Profile().HostName = "unsaved.example.com";
  // A nullopt end reloads the profile from the store, dropping the unsaved host.
  m.EditEnded(std::nullopt);
  EXPECT_EQ(m.Profile().HostName, "other.example.com") << "a failed save leaves the stored profile";

  // Save with an old name renames the stored record. EditEnded then puts the new name in the same
  // list position.
  m.Profile().Save("Renamed", "Other");
  m.EditEnded(std::string("Renamed"));
  EXPECT_EQ(m.ProfileNames(), (std::vector<std::string>{"Home Site", "Renamed"}));
  EXPECT_EQ(m.Selected(), 1);
}

TEST_F(PublishModelTest, RemoveAsksAndSelectsThePreviousEntry) {
  for (const char* name : {"A", "B", "C", "D"}) Store(name, name);
  TPublishWindowModel m;
  m.LoadProfiles();
  m.Select(2);

  // Answering No keeps "C" both in the list and in the store.
  ask.YesNoAnswers = {false};
  EXPECT_FALSE(m.RemoveSelected(ask));
  EXPECT_EQ(ask.Shown.back().Text, "Do you really want to delete \"C\" server profile?");
  EXPECT_TRUE(ProfileExists("C"));

  // Removing index 2 of A, B, C, D leaves B selected at 1, the entry before it. Removing index 0
  // selects the new first. Removing the last entry leaves -1.
  struct Step {
    int select;
    std::vector<std::string> left;
    int selected;
  } steps[] = {
      {2, {"A", "B", "D"}, 1},  // the previous entry, not the next
      {0, {"B", "D"}, 0},       // the first removed: the new first
      {1, {"B"}, 0},
      {0, {}, -1},
  };
  for (const auto& s : steps) {
    m.Select(s.select);
    ask.YesNoAnswers = {true};
    EXPECT_TRUE(m.RemoveSelected(ask));
    EXPECT_EQ(m.ProfileNames(), s.left);
    EXPECT_EQ(m.Selected(), s.selected);
  }
  // Removal also deletes the stored profile, not only the list entry.
  EXPECT_FALSE(ProfileExists("A"));
  EXPECT_FALSE(m.ProfileCommandsEnabled());
}

TEST_F(PublishModelTest, PublishListKeepsOrderDropsDuplicatesAndRemovesOnYes) {
  TPublishWindowModel m;
  EXPECT_EQ(m.AddFilesStartFolder(), "") << "an empty list starts in the home folder";
  // The duplicate "/p/a.html" is dropped and its first position is kept.
  m.SetPublishList({"/p/a.html", "/p/b.jpg", "/p/a.html"});
  EXPECT_EQ(m.PublishList(), (std::vector<std::string>{"/p/a.html", "/p/b.jpg"}));
  // "/q/A.HTML" differs in case and folder, so it is appended at index 2. "/p/a.html" is already
  // at 0, and 0 is returned as the entry to select.
  EXPECT_EQ(m.AddFiles({"/q/A.HTML", "/p/a.html"}), 0) << "the entry listed already is selected";
  EXPECT_EQ(m.PublishList().size(), 3u);
  // An empty selection returns -1 and leaves the list as it is.
  EXPECT_EQ(m.AddFiles({}), -1);
  EXPECT_EQ(m.AddFilesStartFolder(), "/q");

  // Indexes outside the list return nullopt without asking anything.
  EXPECT_EQ(m.RemoveFile(7, ask), std::nullopt);
  EXPECT_EQ(m.RemoveFile(-1, ask), std::nullopt);
  EXPECT_TRUE(ask.Shown.empty()) << "no entry, no question";
  ask.YesNoAnswers = {false, true};
  EXPECT_EQ(m.RemoveFile(1, ask), std::nullopt) << "No keeps the list";
  // The second answer, Yes, removes index 1. The returned 0 selects the entry before it.
  EXPECT_EQ(m.RemoveFile(1, ask), 0);
  EXPECT_EQ(ask.Shown.back().Text, "Do you really want to delete \"/p/b.jpg\" from the publish list?");
  EXPECT_EQ(m.PublishList(), (std::vector<std::string>{"/p/a.html", "/q/A.HTML"}));
  // The answer depends only on the flag passed in.
  EXPECT_FALSE(TPublishWindowModel::RemoveFileEnabled(false));
  EXPECT_TRUE(TPublishWindowModel::RemoveFileEnabled(true));

  // Replacing the list replaces it whole.
  m.SetPublishList({"/r/c.css"});
  EXPECT_EQ(m.PublishList(), std::vector<std::string>{"/r/c.css"});
}

TEST_F(PublishModelTest, TheTreeRootIsTheOnlyMirroredFolder) {
  TPublishWindowModel m;
  EXPECT_TRUE(m.TreeRoots().empty());
  m.SetTreeRoot("/home/me/gallery");
  EXPECT_EQ(m.TreeRoots(), std::vector<std::string>{"/home/me/gallery"});
  // An empty root clears the list of mirrored folders.
  m.SetTreeRoot("");
  EXPECT_TRUE(m.TreeRoots().empty());
}

}  // namespace
}  // namespace pictaro
