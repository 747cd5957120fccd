// The main window's wizard: shows the model's step and buttons, and tells
// the model about the bottom buttons, the preset buttons and the pages.
#include <QLabel>
#include <QPushButton>
#include <filesystem>

#include "core/prompter.h"
#include "gui/confirm_page.h"
#include "gui/dialogs.h"
#include "gui/file_list_view.h"
#include "gui/frm_batch.h"
#include "gui/process_page.h"
#include "gui/qt_text.h"
#include "gui/rename_page.h"
#include "gui/select_files_page.h"
#include "gui/size_page.h"

namespace pictaro::gui {

// Preset buttons send a slot number, which becomes a TProfileSlot. "Run" opens the preset at the
// confirm step and "Edit" opens it at the size step.
void TfrmBatch::ConnectControls() {
  connect(btnNext, &QPushButton::clicked, this, &TfrmBatch::btnNextClick);
  connect(btnBack, &QPushButton::clicked, this, &TfrmBatch::btnBackClick);
  connect(btnFinish, &QPushButton::clicked, this, &TfrmBatch::btnFinishClick);
  connect(btnCancel, &QPushButton::clicked, this, &TfrmBatch::btnCancelClick);
  connect(btnChangeSettings, &QPushButton::clicked, this, &TfrmBatch::btnChangeSettingsClick);
  connect(btnRestoreDefaults, &QPushButton::clicked, this, &TfrmBatch::btnRestoreDefaultsClick);

  TSelectFilesPage* files = pnlSelectFiles;
  connect(files, &TSelectFilesPage::RunPresetClicked, this,
          [this](int slot) { SelectPreset(FromStoredNumber<TProfileSlot>(slot), kStepConfirm); });
  connect(files, &TSelectFilesPage::EditPresetClicked, this,
          [this](int slot) { SelectPreset(FromStoredNumber<TProfileSlot>(slot), kStepSize); });
  connect(files, &TSelectFilesPage::ThumbnailClicked, this, &TfrmBatch::btnThumbnailClick);
  connect(files, &TSelectFilesPage::AddFilesClicked, this, &TfrmBatch::btnFilesAddClick);
  connect(files, &TSelectFilesPage::AddFolderClicked, this, &TfrmBatch::btnAddFolderClick);
  connect(files, &TSelectFilesPage::RemoveClicked, this, &TfrmBatch::btnFilesRemoveClick);
  connect(files, &TSelectFilesPage::MoveUpClicked, this, &TfrmBatch::btnMoveUpClick);
  connect(files, &TSelectFilesPage::MoveDownClicked, this, &TfrmBatch::btnMoveDownClick);
  connect(files, &TSelectFilesPage::FilesMenuShowing, this, &TfrmBatch::pumFilesPopup);
  connect(files, &TSelectFilesPage::OpenWithMenuShowing, this, &TfrmBatch::miOpenWithListPopup);
  connect(lvFiles, &TFileListView::itemSelectionChanged, this, &TfrmBatch::UpdateSelectionControls);
  connect(lvFiles, &TFileListView::itemDoubleClicked, this, &TfrmBatch::lvFilesDblClick);
  // The Delete key and the arrow keys go through the same handlers as the buttons, so they too do
  // nothing during a run.
  connect(lvFiles, &TFileListView::DeletePressed, this, &TfrmBatch::btnFilesRemoveClick);
  connect(lvFiles, &TFileListView::MoveUpPressed, this, &TfrmBatch::MoveEntryUp);
  connect(lvFiles, &TFileListView::MoveDownPressed, this, &TfrmBatch::MoveEntryDown);

  connect(pnlSize, &TSizePage::OutputFormatChanged, this, &TfrmBatch::cboOutputFormatChange);
  TRenamePage* rename = pnlRename;
  // A file-case change refreshes the extension shown on the rename page, the same as a format
  // change.
  connect(rename, &TRenamePage::FileCaseChanged, this, &TfrmBatch::cboOutputFormatChange);
  connect(rename, &TRenamePage::RenameChoiceChanged, this, &TfrmBatch::UpdateRenameControls);
  connect(rename, &TRenamePage::DestFolderChanged, this, &TfrmBatch::txtRenameDestFolderChange);
  connect(rename, &TRenamePage::ChooseDestFolderClicked, this, &TfrmBatch::btnRenameDestClick);
  connect(rename, &TRenamePage::WatermarkClicked, this, &TfrmBatch::chkTextWMClick);
  connect(rename, &TRenamePage::WatermarkPropertiesClicked, this, &TfrmBatch::btnWatermarkPropertiesClick);
  connect(pnlConfirm, &TConfirmPage::PreviewFirstClicked, this, &TfrmBatch::btnPreviewFirstClick);
}

void TfrmBatch::ShowStep() {
  const int step = model_.Step();
  QWidget* const pages[] = {pnlSelectFiles, pnlSize, pnlRename, pnlConfirm, pnlProcess};
  // Step n shows pages[n-1]; a step outside 1..5 hides every page.
  for (int i = 0; i < 5; ++i) pages[i]->setVisible(step == i + 1);
  switch (step) {
    case kStepSelectFiles:
      model_.BuildPresetHints();
      ShowPresetHints();
      UpdatePresetButtons();
      break;
    case kStepSize:
      LoadSizePage();
      break;
    case kStepRename:
      LoadRenamePage();
      UpdateRenameControls();
      break;
    case kStepConfirm:
      // The summary is only built when a preset is active.
      if (model_.Active()) pnlConfirm->ShowSummary(QLines(model_.Confirmation(lvFiles->Paths())));
      break;
    default:
      break;
  }
  ShowButtons();
  lblStepName->setText(QString::fromStdString(model_.StepName()));
  // The buttons and step name are shown before the run starts. StartRun itself refuses when the
  // model forbids a run or one is already going.
  if (step == kStepProcess) StartRun();
}

// Five buttons take both their enabled and visible state from the model. Cancel takes only its
// enabled state and its caption.
void TfrmBatch::ShowButtons() {
  const TWizardButtons& b = model_.Buttons();
  const std::pair<QPushButton*, const TControlState*> row[] = {
      {btnRestoreDefaults, &b.RestoreDefaults}, {btnBack, &b.Back}, {btnNext, &b.Next}, {btnFinish, &b.Finish},
      {btnChangeSettings, &b.ChangeSettings}};
  for (const auto& [button, state] : row) {
    button->setEnabled(state->Enabled);
    button->setVisible(state->Visible);
  }
  btnFinish->setText(QString::fromStdString(b.FinishCaption));
  btnCancel->setText(QString::fromStdString(b.CancelCaption));
  btnCancel->setEnabled(b.Cancel.Enabled);
  pnlProcess->SetButtonsEnabled(b.CancelProcess.Enabled, b.OpenDestination.Enabled, b.UploadFiles.Enabled);
}

// Only the size and rename pages write back into the active settings; the other steps have nothing
// to save.
void TfrmBatch::SaveShownPage() {
  if (model_.Step() == kStepSize) SaveSizePage();
  else if (model_.Step() == kStepRename) SaveRenamePage();
}

void TfrmBatch::btnNextClick() {
  if (!model_.CanGoNext()) return;
  // Rename input is checked before anything is saved, so a failed check leaves both the step and
  // the stored settings unchanged.
  if (model_.Step() == kStepRename && !pnlRename->CheckInput(*prompter_)) return;
  // The page is saved before model_.Next, so the model moves on with the values just entered.
  SaveShownPage();
  model_.Next();
  ShowStep();
}

void TfrmBatch::btnBackClick() {
  if (!model_.CanGoBack()) return;
  // Going back saves without checking, so edits survive a return to the earlier page.
  SaveShownPage();
  model_.Back();
  ShowStep();
}

void TfrmBatch::btnFinishClick() {
  // The page is redrawn only when the model's call returns true.
  if (model_.Finish()) ShowStep();
}

void TfrmBatch::btnCancelClick() {
  if (model_.Cancel()) ShowStep();
  else close();
}

void TfrmBatch::btnChangeSettingsClick() {
  if (model_.ChangeSettings()) ShowStep();
}

void TfrmBatch::btnRestoreDefaultsClick() {
  // A failed write of the settings file is not reported: the presets in
  // memory are reset all the same and the next save tries again.
  if (model_.Presets().RestoreDefaults(*prompter_)) {
    // The hints are rebuilt only when RestoreDefaults returns true.
    model_.BuildPresetHints();
    ShowPresetHints();
  }
}

void TfrmBatch::SelectPreset(TProfileSlot slot, int step) {
  if (!model_.ChoosePreset(slot)) return;
  // Running a preset asks for a batch name first. Declining returns before OpenPreset, so the step
  // does not change.
  if (step == kStepConfirm && !AskBatchName()) return;
  if (model_.OpenPreset(step)) ShowStep();
}

bool TfrmBatch::AskBatchName() {
  if (!model_.AsksBatchName()) return true;
  std::string text = model_.Active()->OutFileName;
  // The loop asks until a name is accepted or the prompt is cancelled. A rejected name becomes the
  // next prompt's text, so it can be corrected rather than retyped.
  for (;;) {
    auto answer = prompter_->AskText("Filename prefix", "Please choose a name for this batch:", text, false);
    if (!answer) return false;
    if (model_.SetBatchName(*answer)) return true;
    prompter_->ShowMessage("Filename prefix", "Filename has invalid characters", PromptIcon::Warning);
    text = *answer;
  }
}

void TfrmBatch::UpdatePresetButtons() {
  // The count is refreshed first so the preset buttons match the current list.
  model_.SetFileCount(lvFiles->Count());
  pnlSelectFiles->SetPresetButtonsEnabled(model_.PresetButtons().Enabled);
}

void TfrmBatch::ShowPresetHints() {
  for (std::size_t i = 0; i < model_.PresetHints().size(); ++i)
    pnlSelectFiles->SetPresetHint(StoredNumber(SlotAt(i)), QLines(model_.PresetHints()[i]));
}

void TfrmBatch::LoadSizePage() {
  // With no active preset, Load and Save do nothing.
  if (TImgSettings* s = model_.Active()) pnlSize->Load(*s);
}

void TfrmBatch::SaveSizePage() {
  if (TImgSettings* s = model_.Active()) pnlSize->Save(*s);
}

void TfrmBatch::LoadRenamePage() {
  if (TImgSettings* s = model_.Active()) pnlRename->Load(*s);
}

void TfrmBatch::SaveRenamePage() {
  if (TImgSettings* s = model_.Active()) pnlRename->Save(*s);
}

void TfrmBatch::UpdateRenameControls() {
  // The same-folder choice and the typed folder go to the model, which decides whether Next can be
  // used.
  model_.SetRenameFolder(pnlRename->SameFolder(), S(pnlRename->DestFolder()));
  btnNext->setEnabled(model_.Buttons().Next.Enabled);
}

void TfrmBatch::cboOutputFormatChange() { pnlRename->ShowFileExt(pnlSize->OutputFormat()); }

void TfrmBatch::txtRenameDestFolderChange() {
  // Folder edits change the Next button only while the rename step is shown.
  if (model_.Step() == kStepRename) UpdateRenameControls();
}

void TfrmBatch::btnRenameDestClick() {
  const QString typed = pnlRename->DestFolder();
  std::error_code ec;
  // The dialog starts in the typed folder only if it exists; otherwise it opens with no start
  // folder. The error_code overload keeps a bad path from throwing.
  QString start = std::filesystem::is_directory(SPath(typed), ec) ? typed : QString();
  if (auto folder = dialogs_->ChooseFolder(this, tr("Destination folder for the images"), start, QString(), nullptr))
    pnlRename->SetDestFolder(*folder);
}

void TfrmBatch::chkTextWMClick() {
  // Watermark choices are written into the active settings at once, not when the page is left.
  if (TImgSettings* s = model_.Active()) pnlRename->SaveWatermarks(*s);
}

void TfrmBatch::btnWatermarkPropertiesClick() { emit WatermarkPropertiesRequested(); }

void TfrmBatch::btnPreviewFirstClick() {
  // All settings are saved before the signal is emitted.
  model_.Presets().SaveAllSettings();
  emit PreviewFirstImageRequested();
}

void TfrmBatch::btnThumbnailClick() {
  QStringList files;
  // Every listed file is passed, not just the selected ones.
  for (const std::string& p : lvFiles->Paths()) files << QPath(p);
  emit ThumbnailWizardRequested(files);
}

}  // namespace pictaro::gui
