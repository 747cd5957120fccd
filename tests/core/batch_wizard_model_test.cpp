// The conversion wizard's model on its own, without a window: the steps the
// buttons lead to, what is usable (and why not) on each step and during a
// run, and what a run's end does to the wizard.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/batch/batch_wizard_model.h"
#include "core/batch/summary.h"
#include "support/test_env.h"

namespace pictaro {
namespace {

using test::TempDir;

class BatchWizardModelTest : public ::testing::Test {
 protected:
  TempDir dir;
  // The temporary folder is declared before the model on purpose: members are built in declaration
  // order, so the settings path handed to the model names a folder that already exists, and each
  // test gets its own file there.
  TBatchWizardModel model{dir / "KSPictaro.ini"};

  // A list of two files and the e-mail preset's confirmation, as the run button leaves it.
  void ToConfirmation() {
    // The count is set before the preset is chosen, matching the order the run button leaves
    // things in. ASSERT_TRUE inside this void helper only returns from the helper, so the calling
    // test keeps running after a failure here.
    model.SetFileCount(2);
    ASSERT_TRUE(model.ChoosePreset(TProfileSlot::Email));
    ASSERT_TRUE(model.OpenPreset(kStepConfirm));
  }
};

// "V"/"H" shown or hidden, "E"/"D" usable or not; a disabled control always says why.
void ExpectState(const TControlState& c, const char* letters, const char* name) {
  // Each letter checks one property, so letters can be combined or used alone. For example, "HD"
  // expects Visible false and Enabled false, while "D" checks only Enabled and leaves visibility
  // untested. Any letter other than V or H is read as an Enabled check, and only 'E' means true.
  for (const char* l = letters; *l; ++l) {
    if (*l == 'V' || *l == 'H') {
      EXPECT_EQ(c.Visible, *l == 'V') << name << " " << *l;
    } else {
      EXPECT_EQ(c.Enabled, *l == 'E') << name << " " << *l;
    }
  }
  // This runs on every call whatever the letters are. An enabled control that carries a reason
  // fails here, and so does a disabled control with an empty reason.
  EXPECT_EQ(c.WhyDisabled.empty(), c.Enabled) << name << ": " << c.WhyDisabled;
}

TEST_F(BatchWizardModelTest, StartsOnTheFileListWhereOnlyFilesOpenThePresets) {
  // A fresh model has no chosen slot, so Active() has no preset to point at and returns null.
  EXPECT_EQ(model.Step(), kStepSelectFiles);
  EXPECT_EQ(model.StepName(), "Step 1 - Select Image File(s) for Batch Processing");
  EXPECT_EQ(model.ActiveSlot(), TProfileSlot::None);
  EXPECT_EQ(model.Active(), nullptr);
  const TWizardButtons& b = model.Buttons();
  ExpectState(b.RestoreDefaults, "VE", "RestoreDefaults");
  ExpectState(b.Back, "HD", "Back");
  ExpectState(b.Next, "HD", "Next");
  ExpectState(b.Finish, "HD", "Finish");
  EXPECT_FALSE(b.ChangeSettings.Visible);
  EXPECT_EQ(b.CancelCaption, "Exit");
  EXPECT_EQ(b.FinishCaption, "Convert Now");
  // Step 1 shows no run yet, so both run-time buttons start disabled. Their visibility is
  // deliberately left unchecked.
  ExpectState(b.CancelProcess, "D", "CancelProcess");
  ExpectState(b.UploadFiles, "D", "UploadFiles");
  ExpectState(model.PresetButtons(), "D", "presets");
  EXPECT_EQ(model.PresetButtons().WhyDisabled, "No files in the list");
  // Without a preset nothing leads on, whatever the list holds.
  model.SetFileCount(3);
  ExpectState(model.PresetButtons(), "E", "presets");
  // Next stays hidden on step 1 but becomes enabled once files are listed. CanGoNext and Next
  // still refuse because no preset has been chosen.
  ExpectState(model.Buttons().Next, "HE", "Next");
  EXPECT_FALSE(model.CanGoNext());
  EXPECT_FALSE(model.Next());
  EXPECT_FALSE(model.Back());
  EXPECT_FALSE(model.Cancel()) << "Exit closes the window";
  // Emptying the list takes Next's enabled state back, so it tracks the count and not just the
  // first non-zero value.
  model.SetFileCount(0);
  ExpectState(model.Buttons().Next, "HD", "Next");
}

TEST_F(BatchWizardModelTest, PresetButtonsOpenOnlyRealSlots) {
  // FromStoredNumber turns stored numbers into slots. 0, -1 and 6 are not real slots, so each is
  // refused and the active slot stays None.
  for (int slot : {0, -1, 6}) EXPECT_FALSE(model.ChoosePreset(FromStoredNumber<TProfileSlot>(slot))) << slot;
  EXPECT_EQ(model.ActiveSlot(), TProfileSlot::None);
  EXPECT_FALSE(model.OpenPreset(kStepSize)) << "no preset chosen";
  ASSERT_TRUE(model.ChoosePreset(TProfileSlot::CD));
  EXPECT_EQ(model.Active(), &model.Presets().Slot(TProfileSlot::CD));
  // OpenPreset accepts only the preset pages. The file list, the rename page, the processing page
  // and the out-of-range numbers 0 and 6 are all refused, and the step does not move.
  for (int step : {kStepSelectFiles, kStepRename, kStepProcess, 0, 6}) EXPECT_FALSE(model.OpenPreset(step)) << step;
  EXPECT_EQ(model.Step(), kStepSelectFiles);
  EXPECT_TRUE(model.OpenPreset(kStepSize));
  EXPECT_EQ(model.Step(), kStepSize);
}

// A walk through the wizard: each action, whether it was done, the step after it.
TEST_F(BatchWizardModelTest, TheButtonsWalkTheSteps) {
  struct Row {
    const char* What;
    std::function<bool(TBatchWizardModel&)> Act;
    bool Done;
    int Step;
  };
  // The rows run in order against one model, so each row starts on the step the row before it
  // left. For example, "Back from 5" lands on step 4, not step 3, and Exit on step 5 returns false
  // because it closes the window instead of moving.
  const Row rows[] = {
      {"edit button",
       [](TBatchWizardModel& m) { return m.ChoosePreset(TProfileSlot::Website) && m.OpenPreset(kStepSize); }, true,
       kStepSize},
      {"Back from 2", [](TBatchWizardModel& m) { return m.Back(); }, true, kStepSelectFiles},
      {"Back on 1", [](TBatchWizardModel& m) { return m.Back(); }, false, kStepSelectFiles},
      {"Next on 1 with the preset chosen", [](TBatchWizardModel& m) { return m.Next(); }, true, kStepSize},
      {"Next from 2", [](TBatchWizardModel& m) { return m.Next(); }, true, kStepRename},
      {"Cancel on 3", [](TBatchWizardModel& m) { return m.Cancel(); }, true, kStepSelectFiles},
      {"run button",
       [](TBatchWizardModel& m) { return m.ChoosePreset(TProfileSlot::Auction) && m.OpenPreset(kStepConfirm); }, true,
       kStepConfirm},
      {"Next on 4", [](TBatchWizardModel& m) { return m.Next(); }, false, kStepConfirm},
      {"Change Settings", [](TBatchWizardModel& m) { return m.ChangeSettings(); }, true, kStepSize},
      {"Next, Next", [](TBatchWizardModel& m) { return m.Next() && m.Next(); }, true, kStepConfirm},
      {"Convert Now", [](TBatchWizardModel& m) { return m.Finish(); }, true, kStepProcess},
      {"Next on 5", [](TBatchWizardModel& m) { return m.Next(); }, false, kStepProcess},
      {"Exit on 5", [](TBatchWizardModel& m) { return m.Cancel(); }, false, kStepProcess},
      {"Back from 5", [](TBatchWizardModel& m) { return m.Back(); }, true, kStepConfirm},
  };
  // One file is enough to let Next leave step 1 once a preset is chosen.
  model.SetFileCount(1);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.What);
    EXPECT_EQ(row.Act(model), row.Done);
    EXPECT_EQ(model.Step(), row.Step);
  }
  // Switching from Website to Auction through the run button leaves Auction active even after
  // Finish and Back.
  EXPECT_EQ(model.ActiveSlot(), TProfileSlot::Auction);
}

// What each step shows in the bottom row, entered the usual way.
TEST_F(BatchWizardModelTest, EachStepShowsItsButtons) {
  model.SetFileCount(2);
  ASSERT_TRUE(model.ChoosePreset(TProfileSlot::Website));
  ASSERT_TRUE(model.OpenPreset(kStepSize));
  // The reference is taken once and checked again after each Next and Finish. The test relies on
  // Buttons() returning the model's own object, updated in place.
  const TWizardButtons& b = model.Buttons();
  ExpectState(b.Back, "VE", "2 Back");
  ExpectState(b.Next, "VE", "2 Next");
  ExpectState(b.Finish, "VD", "2 Finish");
  ExpectState(b.RestoreDefaults, "H", "2 RestoreDefaults");
  EXPECT_FALSE(b.ChangeSettings.Visible);
  EXPECT_EQ(b.CancelCaption, "Cancel");
  EXPECT_EQ(model.StepName(), "Step 2 - Select Image Size Options");

  // Choosing the same folder is what lets step 3's Next be enabled with no path typed, as the
  // rename-page test shows.
  model.SetRenameFolder(true, "");
  ASSERT_TRUE(model.Next());
  ExpectState(b.Back, "VE", "3 Back");
  ExpectState(b.Next, "VE", "3 Next");
  ExpectState(b.Finish, "VD", "3 Finish");
  EXPECT_EQ(b.CancelCaption, "Cancel");

  // On step 4 the confirmation page swaps Back and Next for Change Settings and makes Finish
  // usable.
  ASSERT_TRUE(model.Next());
  ExpectState(b.Back, "H", "4 Back");
  ExpectState(b.Next, "H", "4 Next");
  ExpectState(b.Finish, "VE", "4 Finish");
  ExpectState(b.ChangeSettings, "VE", "4 ChangeSettings");
  EXPECT_EQ(b.CancelCaption, "Cancel");
  EXPECT_EQ(model.StepName(), "Step 4 - Confirmation Summary");

  ASSERT_TRUE(model.Finish());
  ExpectState(b.Back, "VE", "5 Back");
  ExpectState(b.Next, "VD", "5 Next");
  ExpectState(b.Finish, "VD", "5 Finish");
  EXPECT_TRUE(b.ChangeSettings.Visible) << "step 5 keeps step 4's Change Settings";
  EXPECT_EQ(b.CancelCaption, "Exit");
  EXPECT_EQ(model.StepName(), "Processing Files");
}

TEST_F(BatchWizardModelTest, NextOnTheRenamePageNeedsADestination) {
  struct Case {
    bool Same;
    const char* Typed;
    bool Next;
  };
  // A same-folder choice ignores the typed text. A specified folder needs text that is not blank,
  // and whitespace counts as blank. For example, "  \t " disables Next.
  const Case cases[] = {{true, "", true}, {false, "/tmp/out", true}, {false, "", false}, {false, "  \t ", false},
                        {true, "   ", true}};
  model.SetFileCount(1);
  ASSERT_TRUE(model.ChoosePreset(TProfileSlot::Custom));
  ASSERT_TRUE(model.OpenPreset(kStepSize));
  // Elsewhere the folder choice leaves Next alone.
  model.SetRenameFolder(false, "");
  ExpectState(model.Buttons().Next, "VE", "Next on 2");
  ASSERT_TRUE(model.Next());
  // The empty specified folder set just above is what leaves Next disabled on arrival at step 3.
  ExpectState(model.Buttons().Next, "VD", "Next on 3");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Same ? "same, " : "specified, ") + "'" + c.Typed + "'");
    model.SetRenameFolder(c.Same, c.Typed);
    ExpectState(model.Buttons().Next, c.Next ? "E" : "D", "Next");
  }
}

TEST_F(BatchWizardModelTest, ListButtonsFollowTheSelection) {
  struct Case {
    int Count;
    std::vector<int> Rows;
    const char* Remove;
    const char* Up;
    const char* Down;
  };
  // Remove needs any selection. Up needs exactly one selected row that is not the first, and Down
  // needs exactly one that is not the last. For example, 3 files with row 2 selected gives Up E
  // and Down D, and two selected rows disable both moves.
  const Case cases[] = {
      {0, {}, "D", "D", "D"},       {1, {0}, "E", "D", "D"},    {3, {0}, "E", "D", "E"},
      {3, {1}, "E", "E", "E"},      {3, {2}, "E", "E", "D"},    {3, {0, 1}, "E", "D", "D"},
      {3, {}, "D", "D", "D"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Count << " files, " << c.Rows.size() << " selected");
    model.SetFileCount(c.Count);
    model.SetSelection(c.Rows);
    const TListButtons b = model.ListButtons();
    ExpectState(b.Remove, c.Remove, "Remove");
    ExpectState(b.MoveUp, c.Up, "MoveUp");
    ExpectState(b.MoveDown, c.Down, "MoveDown");
  }
}

TEST_F(BatchWizardModelTest, TheBatchNameIsAskedOnlyWhenRenamingAndMustStayInTheFolder) {
  ASSERT_TRUE(model.ChoosePreset(TProfileSlot::Website));
  // The Website preset renames by default, so it asks for a batch name.
  EXPECT_TRUE(model.AsksBatchName());
  // Names that climb out of the folder, refer to the folder itself, or hold ':' or '*' are
  // refused, and the preset keeps its existing name.
  for (const char* bad : {"../escaped", "..", ".", "a:b", "a*b"}) EXPECT_FALSE(model.SetBatchName(bad)) << bad;
  EXPECT_EQ(model.Active()->OutFileName, "filename");
  EXPECT_TRUE(model.SetBatchName("trip"));
  EXPECT_EQ(model.Presets().Slot(TProfileSlot::Website).OutFileName, "trip");
  // Editing the preset directly through Presets() changes what AsksBatchName reports, since it
  // reads the active preset's rename flag.
  model.Presets().Slot(TProfileSlot::Website).OutRename = false;
  EXPECT_FALSE(model.AsksBatchName());
}

TEST_F(BatchWizardModelTest, ARunLocksTheWizardUntilItEnds) {
  ToConfirmation();
  ASSERT_TRUE(model.Finish());
  ASSERT_TRUE(model.CanStartRun());
  model.RunStarted();
  EXPECT_TRUE(model.Running());
  EXPECT_FALSE(model.CanStartRun());
  const TWizardButtons& b = model.Buttons();
  ExpectState(b.Back, "D", "Back");
  ExpectState(b.ChangeSettings, "D", "ChangeSettings");
  ExpectState(b.Finish, "D", "Finish");
  ExpectState(b.CancelProcess, "E", "CancelProcess");
  ExpectState(b.OpenDestination, "D", "OpenDestination");
  // Run-locked controls give their own reason, separate from the step-based reasons.
  EXPECT_EQ(b.Back.WhyDisabled, "A run is in progress");
  // Nothing moves the wizard under the run, not even a direct call.
  EXPECT_FALSE(model.Back());
  EXPECT_FALSE(model.Finish());
  EXPECT_FALSE(model.ChangeSettings());
  EXPECT_FALSE(model.ChoosePreset(TProfileSlot::Website));
  EXPECT_FALSE(model.OpenPreset(kStepSize));
  EXPECT_EQ(model.Step(), kStepProcess);
  // The lock also keeps the slot chosen before the run.
  EXPECT_EQ(model.ActiveSlot(), TProfileSlot::Email);

  // A completed run unlocks the wizard and turns Finish into "Start Over". Upload becomes usable
  // only after completion.
  model.RunEnded(TBatchEnd::Completed);
  EXPECT_FALSE(model.Running());
  ExpectState(b.Finish, "VE", "Finish");
  EXPECT_EQ(b.FinishCaption, "Start Over");
  ExpectState(b.Back, "E", "Back");
  ExpectState(b.ChangeSettings, "E", "ChangeSettings");
  ExpectState(b.CancelProcess, "D", "CancelProcess");
  ExpectState(b.OpenDestination, "E", "OpenDestination");
  ExpectState(b.UploadFiles, "E", "UploadFiles");
  // A completed run has nothing to fix, so it does not send the wizard back to the rename page.
  EXPECT_FALSE(model.ReturnToRename());
  // "Start Over" leads back to the list and is "Convert Now" again.
  ASSERT_TRUE(model.Finish());
  EXPECT_EQ(model.Step(), kStepSelectFiles);
  EXPECT_EQ(b.FinishCaption, "Convert Now");
  ExpectState(b.UploadFiles, "D", "UploadFiles");
}

TEST_F(BatchWizardModelTest, ARunsEndDecidesWhereTheWizardGoes) {
  struct Case {
    TBatchEnd End;
    bool BackToRename;
    const char* Upload;
    const char* Open;
    const char* Caption;
  };
  // Only a folder failure or a refusal sends the wizard back to the rename page, and only
  // completion offers upload and "Start Over". A cancelled run stays on step 5 and can still open
  // the destination.
  const Case cases[] = {
      {TBatchEnd::Completed, false, "E", "E", "Start Over"},
      {TBatchEnd::Cancelled, false, "D", "E", "Convert Now"},
      {TBatchEnd::FolderFailed, true, "D", "D", "Convert Now"},
      {TBatchEnd::Refused, true, "D", "D", "Convert Now"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.End));
    // A new model for each case keeps one case's run state from carrying into the next.
    TBatchWizardModel m(dir / "KSPictaro.ini");
    m.SetFileCount(1);
    // The && chain stops at the first refused call, so ASSERT_TRUE names a failure in any of the
    // three steps.
    ASSERT_TRUE(m.ChoosePreset(TProfileSlot::CD) && m.OpenPreset(kStepConfirm) && m.Finish());
    m.RunStarted();
    m.RunEnded(c.End);
    EXPECT_EQ(m.Buttons().FinishCaption, c.Caption);
    ExpectState(m.Buttons().UploadFiles, c.Upload, "UploadFiles");
    ExpectState(m.Buttons().OpenDestination, c.Open, "OpenDestination");
    // The step only changes when ReturnToRename reports true.
    EXPECT_EQ(m.ReturnToRename(), c.BackToRename);
    EXPECT_EQ(m.Step(), c.BackToRename ? kStepRename : kStepProcess);
    EXPECT_FALSE(m.ReturnToRename()) << "once";
    if (c.BackToRename) {
      // The rename page as a failed run leaves it: Back and Finish as on
      // step 3, "Change Settings" still in front of Back and Next, Cancel
      // (not Exit) returns to the list.
      ExpectState(m.Buttons().Back, "VE", "Back");
      ExpectState(m.Buttons().Finish, "VD", "Finish");
      ExpectState(m.Buttons().ChangeSettings, "VE", "ChangeSettings");
      EXPECT_EQ(m.Buttons().CancelCaption, "Cancel");
    }
  }
}

TEST_F(BatchWizardModelTest, SummaryAndHintsDescribeThePresets) {
  const std::vector<std::string> files = {"/p/a.jpg", "/p/b.png"};
  // Without a chosen preset the confirmation text is empty.
  EXPECT_EQ(model.Confirmation(files), "") << "no preset chosen";
  ToConfirmation();
  model.Presets().Slot(TProfileSlot::Email).ImgWidth = 333;
  // The confirmation is built from the preset as it stands now, so the width edited just above
  // appears in it.
  EXPECT_EQ(model.Confirmation(files), ConfirmationSummary(model.Presets().Slot(TProfileSlot::Email), files));
  EXPECT_NE(model.Confirmation(files).find("333"), std::string::npos);
  model.Presets().Slot(TProfileSlot::CD).ImgQuality = 42;
  // The hints are rebuilt only on this call, after the CD quality edit, and each one must match
  // PresetSummary of the slot at its index.
  model.BuildPresetHints();
  for (std::size_t i = 0; i < model.PresetHints().size(); ++i)
    EXPECT_EQ(model.PresetHints()[i], PresetSummary(model.Presets().Slot(SlotAt(i))));
}

// The pages' own rules, as a table of (edited preset -> controls).
TEST(WizardPageRules, SizePageControlsFollowTheChoices) {
  struct Case {
    const char* What;
    std::function<void(TImgSettings&)> Edit;
    // Quality, CustomBox, ResizeOptions, ColorDepths, CustomColors, RemoveGps
    const char* Expect;
  };
  // Each Expect string has one letter per control, in the column order given above. For example,
  // PNG gives "DEEEDE": quality is disabled while the other controls follow the factory preset.
  const Case cases[] = {
      {"the factory preset (JPEG, custom box, 24 bit, everything kept)", [](TImgSettings&) {}, "EEEEDE"},
      {"PNG", [](TImgSettings& s) { s.ImgFormat = TImgFormat::Png; }, "DEEEDE"},
      {"same as original", [](TImgSettings& s) { s.ImgFormat = TImgFormat::Same; }, "DEEEDE"},
      {"WebP", [](TImgSettings& s) { s.ImgFormat = TImgFormat::Webp; }, "EEEEDE"},
      {"AVIF", [](TImgSettings& s) { s.ImgFormat = TImgFormat::Avif; }, "EEEEDE"},
      {"small", [](TImgSettings& s) { s.ImgResize = TImgResize::Small; }, "EDEEDE"},
      {"do not resize", [](TImgSettings& s) { s.ImgResize = TImgResize::None; }, "EDDEDE"},
      {"no colour change", [](TImgSettings& s) { s.ImgColors = TColorDepth::Same; }, "EEEDDE"},
      {"custom colour count", [](TImgSettings& s) { s.ImgColors = TColorDepth::Custom; }, "EEEEEE"},
      {"1 bit threshold", [](TImgSettings& s) { s.ImgColors = TColorDepth::BwThreshold; }, "EEEEDE"},
      {"photo information stripped", [](TImgSettings& s) { s.KeepMetadata = TMetadataRule::Strip; }, "EEEEDD"},
      {"kept without GPS", [](TImgSettings& s) { s.KeepMetadata = TMetadataRule::NoGps; }, "EEEEDE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TImgSettings s;
    c.Edit(s);
    const TSizePageControls r = SizePageControls(s);
    const TControlState* states[] = {&r.Quality,     &r.CustomBox,    &r.ResizeOptions,
                                     &r.ColorDepths, &r.CustomColors, &r.RemoveGps};
    const char* names[] = {"Quality", "CustomBox", "ResizeOptions", "ColorDepths", "CustomColors", "RemoveGps"};
    for (std::size_t i = 0; i < std::size(states); ++i) {
      // A one-letter string checks only Enabled, since these page rules say nothing about
      // visibility.
      const char want[] = {c.Expect[i], '\0'};
      ExpectState(*states[i], want, names[i]);
    }
  }
}

TEST(WizardPageRules, RenamePageControlsFollowTheChoices) {
  struct Case {
    bool Rename, SameFolder, Text, Image;
    const char* Expect;  // Template, DestFolder, WatermarkProperties
  };
  // The letters follow the order Template, DestFolder, WatermarkProperties. For example, {false,
  // true, true, true} gives "DDE": no renaming disables the template, the same folder disables the
  // destination, and any watermark enables its properties.
  const Case cases[] = {
      {true, false, false, false, "EED"}, {false, false, false, false, "DED"}, {true, true, false, false, "EDD"},
      {true, false, true, false, "EEE"},  {true, false, false, true, "EEE"},   {false, true, true, true, "DDE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Rename << c.SameFolder << c.Text << c.Image);
    TImgSettings s;
    s.OutRename = c.Rename;
    s.OutFolderSame = c.SameFolder;
    s.UseTextWatermark = c.Text;
    s.UseImageWatermark = c.Image;
    const TRenamePageControls r = RenamePageControls(s);
    const TControlState* states[] = {&r.Template, &r.DestFolder, &r.WatermarkProperties};
    const char* names[] = {"Template", "DestFolder", "WatermarkProperties"};
    for (std::size_t i = 0; i < std::size(states); ++i) {
      const char want[] = {c.Expect[i], '\0'};
      ExpectState(*states[i], want, names[i]);
    }
  }
}

}  // namespace
}  // namespace pictaro
