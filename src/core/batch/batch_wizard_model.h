#pragma once
// The conversion wizard of the main window as plain state: the step on show,
// the preset in use, what the bottom row, the processing page, the preset
// buttons and the list buttons offer (and why a control is off), and the
// texts of the preset hints and the confirmation page.
//
// The window shows what the model says and tells it what the user did and
// what the list and the run are doing; it keeps no wizard state of its own.
// A step sets only the controls it is about: a control a step leaves alone
// keeps what the step before left, as the window always did (step 3 reached
// back from a failed run keeps "Change Settings" in front of Back and Next).
#include <array>
#include <string>
#include <vector>

#include "core/batch/batch_run.h"
#include "core/settings/presets.h"

namespace pictaro {

// The wizard's steps, numbered as the window shows them.
constexpr int kStepSelectFiles = 1;
constexpr int kStepSize = 2;
constexpr int kStepRename = 3;
constexpr int kStepConfirm = 4;
constexpr int kStepProcess = 5;

// One control: shown, usable, and why it is not usable.
struct TControlState {
  bool Visible = true;
  bool Enabled = true;
  std::string WhyDisabled;  // empty while enabled

  friend bool operator==(const TControlState&, const TControlState&) = default;
};

// The bottom row and the buttons of the processing page.
struct TWizardButtons {
  TControlState RestoreDefaults, Back, Next, Finish, ChangeSettings;
  std::string FinishCaption = "Convert Now";  // "Start Over" once a run has completed
  std::string CancelCaption = "Exit";         // "Exit" closes the window, "Cancel" returns to step 1
  TControlState Cancel;                       // the button with CancelCaption
  TControlState CancelProcess{true, false, "No run in progress"};
  TControlState OpenDestination{true, false, "Nothing converted yet"};
  TControlState UploadFiles{true, false, "Nothing converted yet"};
};

// Step 1's buttons that act on the selected entries of the file list.
struct TListButtons {
  TControlState Remove, MoveUp, MoveDown;
};

// The size page's controls for the preset as edited on it.
struct TSizePageControls {
  TControlState Quality;        // the slider and its labels: lossy formats only
  TControlState CustomBox;      // width, height and proportions: "Custom Size" only
  TControlState ResizeOptions;  // "smaller but not larger" and the filter: while resizing
  TControlState ColorDepths;    // the colour radio buttons: with "Change Color Depth"
  TControlState CustomColors;   // the colour count: with "Custom:" chosen
  TControlState RemoveGps;      // while photo information is kept
};
TSizePageControls SizePageControls(const TImgSettings& edited);

// The rename page's controls for the preset as edited on it.
struct TRenamePageControls {
  TControlState Template;             // the template, suffix and extension: when renaming
  TControlState DestFolder;           // the folder box and its button: "Specified Folder:"
  TControlState WatermarkProperties;  // with either watermark on
};
TRenamePageControls RenamePageControls(const TImgSettings& edited);

class TBatchWizardModel {
 public:
  // `iniPath`: the presets' settings file (read by Presets().LoadAllSettings()).
  explicit TBatchWizardModel(std::string iniPath);

  TPresets& Presets() { return presets_; }
  const TPresets& Presets() const { return presets_; }
  TProfileSlot ActiveSlot() const { return presets_.ActiveSlot; }
  // The preset being edited or run; null until a preset button was used.
  TImgSettings* Active();
  const TImgSettings* Active() const;

  int Step() const { return step_; }
  // The caption of the step's header ("Step 1 - Select Image File(s) for Batch Processing").
  std::string StepName() const;
  const TWizardButtons& Buttons() const { return buttons_; }
  // Step 1's run and edit buttons of every preset and the gallery button.
  TControlState PresetButtons() const;
  TListButtons ListButtons() const;
  bool Running() const { return running_; }

  // ---- what the window reports ----
  void SetFileCount(int count);
  // The selected rows of the list, in list order.
  void SetSelection(std::vector<int> rows);
  // The rename page's folder choice as edited: "Same Folder", or the folder
  // as typed. Next on step 3 needs one of the two.
  void SetRenameFolder(bool sameFolder, const std::string& typedFolder);

  // ---- navigation: each returns whether it was done ----
  // A preset button of step 1: `slot` becomes the active preset. Not during
  // a run, nor for a slot that does not exist.
  bool ChoosePreset(TProfileSlot slot);
  // Whether the batch name is asked before the active preset's
  // confirmation: only a preset that renames has one.
  bool AsksBatchName() const;
  // Stores `name` as the active preset's renaming template; refused (false)
  // for invalid characters and for a template that leaves the output folder.
  bool SetBatchName(const std::string& name);
  // After ChoosePreset: the size page (kStepSize, to edit the preset) or its
  // confirmation (kStepConfirm, to run it).
  bool OpenPreset(int step);
  bool CanGoNext() const;
  bool Next();
  bool CanGoBack() const;
  bool Back();
  // "Convert Now" goes to the run, "Start Over" back to step 1.
  bool Finish();
  // "Cancel" returns to step 1 without storing the page; false for "Exit",
  // which closes the window instead.
  bool Cancel();
  bool ChangeSettings();

  // ---- the run of step 5 ----
  // False when there is nothing to run (no preset) or a run is in progress.
  bool CanStartRun() const;
  void RunStarted();
  // "Cancel Processing", or Exit during a run: the run ends after the
  // file(s) in work; until it has, neither button can be used again.
  void StopRequested();
  bool Stopping() const { return stopping_; }
  // The run shows a message or asks (true) and is answered (false): while
  // its box is up, "Cancel Processing" cannot be used.
  void RunAsking(bool asking);
  void RunEnded(TBatchEnd end);
  // After a run that touched nothing (the folder could not be made, the
  // preset cannot run), the wizard returns to the rename page where both
  // are set. False when the last run ended otherwise or step 5 was left.
  bool ReturnToRename();

  // ---- texts ----
  // The run buttons' hints, one per preset (index 0 is slot 1).
  void BuildPresetHints();
  const std::array<std::string, 5>& PresetHints() const { return hints_; }
  // The confirmation page for these files; empty without an active preset.
  std::string Confirmation(const std::vector<std::string>& files) const;

 private:
  void EnterStep(int step);
  void UpdateNext();
  // After a completed run Finish reads "Start Over" and leads back to step 1.
  void SetStartOver(bool on);
  bool RenameFolderChosen() const;

  TPresets presets_;
  int step_ = kStepSelectFiles;
  TWizardButtons buttons_;
  std::array<std::string, 5> hints_;
  int fileCount_ = 0;
  std::vector<int> selection_;
  bool sameFolder_ = false;
  std::string typedFolder_;
  bool running_ = false;
  bool stopping_ = false;
  bool lastRunTouchedNothing_ = false;
  bool startOver_ = false;
};

}  // namespace pictaro
