// Every documented question and message of the main window, through a
// scripted prompter, with its exact caption and text.
#include <QLineEdit>
#include <climits>

#include "gui/file_list_view.h"
#include "gui_fixture.h"

namespace pictaro::test {
namespace {

// Drives the main window through its buttons, keys and direct handler calls, and checks each
// prompt it raises against the scripted prompter's record, which keeps every prompt in order with
// its kind, caption, text, initial value and icon. Answers come from queues the test fills
// beforehand (Prompts.Texts, Prompts.YesNo); where nothing is queued, the tests expect the prompt
// to end as Cancel or No. Effects are checked where they land: the model's step and presets, the
// ini file written at close, the opener's list of opened paths and the focused widget.
class Prompts_ : public GuiTest {};

TEST_F(Prompts_, BatchNameIsAskedCheckedAndKept) {
  auto w = MakeWindow();
  w->AddFiles(MakeFiles(Tmp / "p", {"a.jpg"}));
  // Cancel keeps step 1 and the old name.
  Find<QAbstractButton>(*w, "btnWebsite")->click();
  EXPECT_EQ(w->Model().Step(), 1);
  // Only one prompt appears, so cancelling the name raises no message.
  ASSERT_EQ(Prompts.All.size(), 1u);
  EXPECT_EQ(Prompts.All[0].Kind, "text");
  EXPECT_EQ(Prompts.All[0].Caption, "Filename prefix");
  EXPECT_EQ(Prompts.All[0].Text, "Please choose a name for this batch:");
  EXPECT_EQ(Prompts.All[0].Initial, "filename");
  EXPECT_EQ(w->Model().Presets().Slot(TProfileSlot::Website).OutFileName, "filename");

  // A slash is refused and the box comes back with the text entered; an
  // empty name is accepted.
  Prompts.Texts = {std::string("summer/2026"), std::string("")};
  Find<QAbstractButton>(*w, "btnWebsite")->click();
  // Index 0 comes from the cancelled first click; then come the refused name, its message and the
  // repeated prompt that accepts the empty answer.
  ASSERT_EQ(Prompts.All.size(), 4u);
  EXPECT_EQ(Prompts.All[2].Kind, "message");
  EXPECT_EQ(Prompts.All[2].Text, "Filename has invalid characters");
  // The prompt is asked again starting from the refused text, not from the stored name.
  EXPECT_EQ(Prompts.All[3].Initial, "summer/2026");
  // Once a name is accepted, the wizard moves from step 1 straight to step 4 for the Website
  // preset.
  EXPECT_EQ(w->Model().Step(), 4);
  EXPECT_EQ(w->Model().Presets().Slot(TProfileSlot::Website).OutFileName, "");

  // The accepted name is offered next time and stored at close.
  Find<QAbstractButton>(*w, "btnCancel")->click();
  Prompts.Texts = {std::string("Harbour")};
  Find<QAbstractButton>(*w, "btnWebsite")->click();
  Find<QAbstractButton>(*w, "btnCancel")->click();
  // Nothing is queued for this click, so it is cancelled; it only serves to read the initial value
  // offered.
  Find<QAbstractButton>(*w, "btnWebsite")->click();
  EXPECT_EQ(Prompts.All.back().Initial, "Harbour");
  w->close();
  EXPECT_NE(ReadFile(Config + "/KSPictaro.ini").find("OutFileName=Harbour"), std::string::npos);
}

TEST_F(Prompts_, RestoreDefaultsAsksAndResetsOnlyTheNamedPresets) {
  auto w = MakeWindow();
  w->Model().Presets().Slot(TProfileSlot::Website).ImgWidth = 999;
  w->Model().Presets().Slot(TProfileSlot::Custom).ImgWidth = 777;  // an edit of Custom not yet saved
  // Saving here writes a Custom section; the in-memory 555 set next is never saved.
  w->Model().Presets().SaveAllSettings();
  w->Model().Presets().Slot(TProfileSlot::Custom).ImgWidth = 555;
  Find<QAbstractButton>(*w, "btnRestoreDefaults")->click();  // answered No
  ASSERT_EQ(Prompts.All.size(), 1u);
  EXPECT_EQ(Prompts.All[0].Kind, "yesno");
  EXPECT_EQ(Prompts.All[0].Caption, "Confirm Reset");
  EXPECT_EQ(Prompts.All[0].Text, "Do you wish to reset all the defaults except \"Custom Settings\"?");
  EXPECT_EQ(Prompts.All[0].Icon, PromptIcon::Question);
  EXPECT_EQ(w->Model().Presets().Slot(TProfileSlot::Website).ImgWidth, 999);

  Prompts.YesNo = {true};
  Find<QAbstractButton>(*w, "btnRestoreDefaults")->click();
  EXPECT_EQ(w->Model().Presets().Slot(TProfileSlot::Website).ImgWidth, 450);
  // Custom keeps the values it has in memory, as the question promises.
  EXPECT_EQ(w->Model().Presets().Slot(TProfileSlot::Custom).ImgWidth, 555);
  std::string ini = ReadFile(Config + "/KSPictaro.ini");
  // The reset drops the Website section from the file while the saved Custom section stays.
  EXPECT_EQ(ini.find("[Website]"), std::string::npos);
  EXPECT_NE(ini.find("[Custom]"), std::string::npos);
  // The first preset's hint follows the reset width at once.
  EXPECT_NE(w->Model().PresetHints()[0].find("450x338"), std::string::npos);
}

TEST_F(Prompts_, AFolderThatCannotBeMadeKeepsStepThree) {
  // A regular file at Tmp/file makes Tmp/file/photos impossible to create, and the message ends
  // with the system's error text.
  WriteFile(Tmp / "file", "x");
  const std::string bad = Tmp / "file/photos";
  auto w = MakeWindow();
  w->AddFiles(MakeFiles(Tmp / "p", {"a.jpg"}));
  Find<QAbstractButton>(*w, "btnCustomNormal")->click();
  Find<QAbstractButton>(*w, "btnNext")->click();
  auto* dest = Find<QLineEdit>(*w, "txtRenameDestFolder");
  dest->setText(QString::fromStdString(bad));
  Find<QAbstractButton>(*w, "btnNext")->click();
  EXPECT_EQ(w->Model().Step(), 3);
  ASSERT_EQ(Prompts.All.size(), 1u);
  EXPECT_EQ(Prompts.All[0].Caption, "Could Not Create Folder");
  EXPECT_EQ(Prompts.All[0].Text,
            "The Folder: \n\n" + bad + "\n\ndoes not exist and could not be created:\n\nNot a directory");
  EXPECT_EQ(Prompts.All[0].Icon, PromptIcon::Warning);
  // After the warning, focus returns to the field with all its text selected.
  EXPECT_EQ(w->focusWidget(), dest);
  EXPECT_EQ(dest->selectedText().toStdString(), bad);
}

TEST_F(Prompts_, AFolderWithoutImagesSaysSo) {
  MakeFiles(Tmp / "empty", {"notes.txt"});
  auto w = MakeWindow();
  Dialogs.Folders.push_back({QString::fromStdString(Tmp / "empty"), true});
  // The folder search signals its end asynchronously; the spy waits up to 30 seconds, keeping
  // events flowing.
  QSignalSpy done(w.get(), &gui::TfrmBatch::FolderSearchFinished);
  w->btnAddFolderClick();
  ASSERT_TRUE(done.wait(30000));
  ASSERT_EQ(Prompts.All.size(), 1u);
  EXPECT_EQ(Prompts.All[0].Caption, "No Files to add");
  EXPECT_EQ(Prompts.All[0].Text, "No image files were found in the folder.");
  EXPECT_EQ(Prompts.All[0].Icon, PromptIcon::Information);
}

TEST_F(Prompts_, ATooLongDestinationIsRefused) {
  auto w = MakeWindow();
  w->AddFiles(MakeFiles(Tmp / "p", {"a.jpg"}));
  Prompts.Texts.push_back("x");
  Find<QAbstractButton>(*w, "btnWebsite")->click();
  // One slash plus PATH_MAX letters makes the path PATH_MAX + 1 characters long.
  w->Model().Presets().Slot(TProfileSlot::Website).OutFolderName = "/" + std::string(PATH_MAX, 'd');
  w->btnOpenDestinationClick();
  EXPECT_TRUE(Opener.Opened.empty());
  ASSERT_FALSE(Prompts.All.empty());
  EXPECT_EQ(Prompts.All.back().Text,
            "The path to the file is too long, please ensure the path is less than 255 characters.");
  EXPECT_EQ(Prompts.All.back().Icon, PromptIcon::Information);
}

TEST_F(Prompts_, HelpOpensTheGuideAndReportsAFailure) {
  auto w = MakeWindow();
  QTest::keyClick(&w->FileList(), Qt::Key_F1);
  ASSERT_EQ(Opener.Opened.size(), 1u);
  EXPECT_TRUE(Opener.Opened[0].ends_with("help/index.html")) << Opener.Opened[0];
  EXPECT_TRUE(Prompts.All.empty());
  // From here on the opener reports file-not-found, so the next open still happens but fails.
  Opener.Result = kShellFileNotFound;
  QTest::mouseClick(Find<QWidget>(*w, "imgHelp"), Qt::LeftButton);
  ASSERT_EQ(Opener.Opened.size(), 2u);
  ASSERT_EQ(Prompts.All.size(), 1u);
  EXPECT_EQ(Prompts.All[0].Caption, "Error");
  EXPECT_EQ(Prompts.All[0].Text, "Unable to execute file:\n\nThe specified file was not found.");
  EXPECT_EQ(Prompts.All[0].Icon, PromptIcon::Warning);
}

}  // namespace
}  // namespace pictaro::test
