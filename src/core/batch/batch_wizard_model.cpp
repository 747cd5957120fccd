/*
 * Derives what each wizard control shows from a small set of state: the step, the active preset,
 * the file count, the list selection, the rename folder choice and the run flags. Navigation
 * methods refuse while a run is in progress or without an active preset, then call EnterStep,
 * which sets only the controls the new step concerns and leaves the rest as before. The window
 * must report a run as RunStarted, then any StopRequested or RunAsking calls, then RunEnded.
 * RunEnded records whether the run touched nothing, which ReturnToRename needs. The two
 * page-control functions derive their states from the edited settings alone.
 */
#include "core/batch/batch_wizard_model.h"

#include <utility>

#include "core/batch/naming.h"
#include "core/batch/summary.h"
#include "core/util/name_checks.h"

namespace pictaro {
namespace {

// StepName indexes this with step_ - 1, so step 1 reads entry 0; it relies on step_ staying in
// 1..5.
const char* const kStepNames[] = {
    "Step 1 - Select Image File(s) for Batch Processing",
    "Step 2 - Select Image Size Options",
    "Step 3 - Select Image Renaming and Folder Options",
    "Step 4 - Confirmation Summary",
    "Processing Files",
};

const char* const kNoFiles = "No files in the list";
const char* const kRunning = "A run is in progress";

// Clearing the reason when enabling keeps WhyDisabled empty while a control is usable.
void Enable(TControlState& c, bool on, const char* why) {
  c.Enabled = on;
  c.WhyDisabled = on ? "" : why;
}

// A hidden control is also made unusable, with the reason given.
void Show(TControlState& c, bool on, const char* why) {
  c.Visible = on;
  Enable(c, on, why);
}

// An empty string counts as blank because find_first_not_of returns npos.
bool IsBlank(const std::string& text) { return text.find_first_not_of(" \t\r\n\f\v") == std::string::npos; }


// The control stays visible by default; only its usability and reason are set.
TControlState Usable(bool on, const char* why) {
  TControlState c;
  Enable(c, on, why);
  return c;
}

}  // namespace

// Each control is usable exactly when the setting it depends on allows it. For example, ImgResize
// None turns off ResizeOptions and also CustomBox, because CustomBox needs Custom.
TSizePageControls SizePageControls(const TImgSettings& s) {
  TSizePageControls c;
  c.Quality = Usable(IsLossyFormat(s.ImgFormat), "The output format is stored without loss");
  c.CustomBox = Usable(s.ImgResize == TImgResize::Custom, "Only for \"Custom Size\"");
  c.ResizeOptions = Usable(s.ImgResize != TImgResize::None, "Pictures are not resized");
  c.ColorDepths = Usable(s.ImgColors != TColorDepth::Same, "\"Change Color Depth\" is off");
  c.CustomColors = Usable(s.ImgColors == TColorDepth::Custom, "Only for a custom number of colours");
  c.RemoveGps = Usable(s.KeepMetadata != TMetadataRule::Strip, "Photo information is removed altogether");
  return c;
}

TRenamePageControls RenamePageControls(const TImgSettings& s) {
  TRenamePageControls c;
  c.Template = Usable(s.OutRename, "Files keep their names");
  c.DestFolder = Usable(!s.OutFolderSame, "Pictures go to their own folder");
  c.WatermarkProperties = Usable(s.UseTextWatermark || s.UseImageWatermark, "No watermark chosen");
  return c;
}

TBatchWizardModel::TBatchWizardModel(std::string iniPath) : presets_(std::move(iniPath)) { EnterStep(step_); }

// Returns null while ActiveSlot names no preset slot. The const overload reads Slots through
// SlotIndex instead of ActiveSettings.
TImgSettings* TBatchWizardModel::Active() {
  return IsPresetSlot(presets_.ActiveSlot) ? &presets_.ActiveSettings() : nullptr;
}

const TImgSettings* TBatchWizardModel::Active() const {
  return IsPresetSlot(presets_.ActiveSlot) ? &presets_.Slots[SlotIndex(presets_.ActiveSlot)] : nullptr;
}

std::string TBatchWizardModel::StepName() const { return kStepNames[step_ - 1]; }

TControlState TBatchWizardModel::PresetButtons() const {
  TControlState c;
  Enable(c, fileCount_ > 0, kNoFiles);
  return c;
}

// MoveUp and MoveDown need exactly one selected row. With fileCount_ 3 and selection {2}, MoveUp
// is on and MoveDown is off, because 2 == 3 - 1.
TListButtons TBatchWizardModel::ListButtons() const {
  TListButtons b;
  const bool one = selection_.size() == 1;
  Enable(b.Remove, !selection_.empty(), "No entry selected");
  Enable(b.MoveUp, one && fileCount_ > 1 && selection_[0] > 0,
         one ? "The entry is the first" : "Not exactly one entry selected");
  Enable(b.MoveDown, one && fileCount_ > 1 && selection_[0] < fileCount_ - 1,
         one ? "The entry is the last" : "Not exactly one entry selected");
  return b;
}

// Next is recomputed here only on step 1. EnterStep calls UpdateNext, so a count set on another
// step takes effect when step 1 is entered.
void TBatchWizardModel::SetFileCount(int count) {
  fileCount_ = count;
  if (step_ == kStepSelectFiles) UpdateNext();
}

void TBatchWizardModel::SetSelection(std::vector<int> rows) { selection_ = std::move(rows); }

// Only step 3 depends on this choice, so Next is refreshed here only while step 3 is shown.
void TBatchWizardModel::SetRenameFolder(bool sameFolder, const std::string& typedFolder) {
  sameFolder_ = sameFolder;
  typedFolder_ = typedFolder;
  if (step_ == kStepRename) UpdateNext();
}

bool TBatchWizardModel::RenameFolderChosen() const { return sameFolder_ || !IsBlank(typedFolder_); }

// Steps other than 1 and 3 leave Next as EnterStep set it.
void TBatchWizardModel::UpdateNext() {
  // Next stays hidden on the first page; it is kept usable with files all the same.
  if (step_ == kStepSelectFiles) Enable(buttons_.Next, fileCount_ > 0, kNoFiles);
  else if (step_ == kStepRename)
    Enable(buttons_.Next, RenameFolderChosen(), "Choose \"Same Folder\" or name the destination folder");
}

// The step is not changed here; OpenPreset or Next moves on afterwards.
bool TBatchWizardModel::ChoosePreset(TProfileSlot slot) {
  if (running_ || !IsPresetSlot(slot)) return false;
  presets_.ActiveSlot = slot;
  return true;
}

bool TBatchWizardModel::AsksBatchName() const {
  const TImgSettings* s = Active();
  return s && s->OutRename;
}

// A rejected name leaves the stored template unchanged.
bool TBatchWizardModel::SetBatchName(const std::string& name) {
  TImgSettings* s = Active();
  if (!s || HasInvalidNameChars(name) || !IsSafeNameTemplate(name)) return false;
  s->OutFileName = name;
  return true;
}

// Only the size page or the confirmation page can be opened, and only once a preset is active.
bool TBatchWizardModel::OpenPreset(int step) {
  if (running_ || !Active() || (step != kStepSize && step != kStepConfirm)) return false;
  EnterStep(step);
  return true;
}

// Next is allowed only from steps 1 to 3, so it reaches step 4 at the farthest.
bool TBatchWizardModel::CanGoNext() const {
  return !running_ && step_ >= kStepSelectFiles && step_ <= kStepRename && Active();
}

bool TBatchWizardModel::Next() {
  if (!CanGoNext()) return false;
  EnterStep(step_ + 1);
  return true;
}

bool TBatchWizardModel::CanGoBack() const { return !running_ && step_ > kStepSelectFiles; }

bool TBatchWizardModel::Back() {
  if (!CanGoBack()) return false;
  EnterStep(step_ - 1);
  return true;
}

// startOver_ is set only by a completed run. In that case Finish restores the "Convert Now"
// caption and returns to step 1; otherwise it starts step 5.
bool TBatchWizardModel::Finish() {
  if (running_) return false;
  if (startOver_) {
    SetStartOver(false);
    EnterStep(kStepSelectFiles);
  } else {
    EnterStep(kStepProcess);
  }
  return true;
}

void TBatchWizardModel::SetStartOver(bool on) {
  startOver_ = on;
  buttons_.FinishCaption = on ? "Start Over" : "Convert Now";
}

// Steps 1 and 5 set the caption to "Exit". There the window closes itself, and the model changes
// nothing.
bool TBatchWizardModel::Cancel() {
  if (buttons_.CancelCaption == "Exit") return false;
  EnterStep(kStepSelectFiles);
  return true;
}

bool TBatchWizardModel::ChangeSettings() {
  if (running_) return false;
  SetStartOver(false);
  EnterStep(kStepSize);
  return true;
}

bool TBatchWizardModel::CanStartRun() const { return Active() && !running_; }

// Clearing the flag makes ReturnToRename refuse until RunEnded records how this run ended.
void TBatchWizardModel::RunStarted() {
  running_ = true;
  lastRunTouchedNothing_ = false;
  // While the run works, nothing may start another one or change the list
  // or the preset under it: the page switches are locked until it ends.
  Enable(buttons_.Back, false, kRunning);
  Enable(buttons_.ChangeSettings, false, kRunning);
  Enable(buttons_.OpenDestination, false, kRunning);
  Enable(buttons_.CancelProcess, true, "");
}

// RunAsking ignores calls while stopping_ is set, so an answered message cannot re-enable "Cancel
// Processing" during the stop.
void TBatchWizardModel::StopRequested() {
  if (!running_) return;
  stopping_ = true;
  Enable(buttons_.CancelProcess, false, "The run is stopping");
  Enable(buttons_.Cancel, false, "The run is stopping");
}

void TBatchWizardModel::RunAsking(bool asking) {
  if (!running_ || stopping_) return;
  if (asking) Enable(buttons_.CancelProcess, false, "A message of the run is open");
  else Enable(buttons_.CancelProcess, true, "");
}

// The bottom row is restored for every end, but only Completed switches Finish to "Start Over".
// FolderFailed and Refused leave OpenDestination off, as RunStarted set it.
void TBatchWizardModel::RunEnded(TBatchEnd end) {
  running_ = false;
  stopping_ = false;
  Enable(buttons_.Cancel, true, "");
  Enable(buttons_.CancelProcess, false, "No run in progress");
  Enable(buttons_.Finish, true, "");
  Enable(buttons_.Back, true, "");
  Enable(buttons_.ChangeSettings, true, "");
  lastRunTouchedNothing_ = end == TBatchEnd::FolderFailed || end == TBatchEnd::Refused;
  switch (end) {
    case TBatchEnd::FolderFailed:
    case TBatchEnd::Refused:
      break;
    case TBatchEnd::Cancelled:
      Enable(buttons_.UploadFiles, false, "The run was cancelled");
      Enable(buttons_.OpenDestination, true, "");
      break;
    case TBatchEnd::Completed:
      Enable(buttons_.OpenDestination, true, "");
      Enable(buttons_.UploadFiles, true, "");
      SetStartOver(true);
      break;
  }
}

// This works only once per run: the flag is cleared, so a second call returns false.
bool TBatchWizardModel::ReturnToRename() {
  if (!lastRunTouchedNothing_ || step_ != kStepProcess) return false;
  lastRunTouchedNothing_ = false;
  EnterStep(kStepRename);
  return true;
}

// Entry i of hints_ is taken from Slots[i], for all five entries.
void TBatchWizardModel::BuildPresetHints() {
  for (std::size_t i = 0; i < hints_.size(); ++i) hints_[i] = PresetSummary(presets_.Slots[i]);
}

std::string TBatchWizardModel::Confirmation(const std::vector<std::string>& files) const {
  const TImgSettings* s = Active();
  return s ? ConfirmationSummary(*s, files) : std::string();
}

// UploadFiles is turned off on every entry, so only RunEnded after a completed run turns it on.
// Controls a case leaves alone keep their previous state; for example, step 3 keeps whatever
// visibility Next and ChangeSettings had.
void TBatchWizardModel::EnterStep(int step) {
  step_ = step;
  TWizardButtons& b = buttons_;
  b.RestoreDefaults.Visible = step == kStepSelectFiles;
  Enable(b.UploadFiles, false, "Nothing converted in this run");
  switch (step) {
    case kStepSelectFiles:
      Show(b.Back, false, "The first step");
      b.Next.Visible = false;
      UpdateNext();
      Show(b.Finish, false, "Choose a preset first");
      b.ChangeSettings.Visible = false;
      b.CancelCaption = "Exit";
      break;
    case kStepSize:
      Show(b.Back, true, "");
      Show(b.Next, true, "");
      b.Finish.Visible = true;
      Enable(b.Finish, false, "The settings are not complete yet");
      b.ChangeSettings.Visible = false;
      b.CancelCaption = "Cancel";
      break;
    case kStepRename:
      Enable(b.Back, true, "");
      UpdateNext();
      Enable(b.Finish, false, "The settings are not complete yet");
      b.CancelCaption = "Cancel";
      break;
    case kStepConfirm:
      b.Back.Visible = false;
      b.Next.Visible = false;
      Show(b.Finish, true, "");
      b.ChangeSettings.Visible = true;
      b.CancelCaption = "Cancel";
      break;
    case kStepProcess:
      Show(b.Back, true, "");
      b.Next.Visible = true;
      Enable(b.Next, false, "The last step");
      b.Finish.Visible = true;
      Enable(b.Finish, false, "The run has not ended");
      b.CancelCaption = "Exit";
      break;
    // A step outside 1..5 changes only step_, RestoreDefaults and UploadFiles.
    default:
      break;
  }
}

}  // namespace pictaro
