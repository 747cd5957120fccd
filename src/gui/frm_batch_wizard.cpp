// The main window's wizard: shows the model's step and buttons, and tells
// the model about the bottom buttons, the preset buttons and the pages.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <filesystem>

#include "core/batch/summary.h"
#include "core/util/typed_folder.h"
#include "core/prompter.h"
#include "core/util/ensure_folder.h"
#include "core/batch/naming.h"
#include "core/util/name_checks.h"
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

void TfrmBatch::ConnectControls() {
  connect(btnNext, &QPushButton::clicked, this, &TfrmBatch::btnNextClick);
  connect(btnBack, &QPushButton::clicked, this, &TfrmBatch::btnBackClick);
  connect(btnFinish, &QPushButton::clicked, this, &TfrmBatch::btnFinishClick);
  connect(btnCancel, &QPushButton::clicked, this, &TfrmBatch::btnCancelClick);
  connect(btnChangeSettings, &QPushButton::clicked, this, &TfrmBatch::btnChangeSettingsClick);
  connect(btnRestoreDefaults, &QPushButton::clicked, this, &TfrmBatch::btnRestoreDefaultsClick);
  for (int slot = psWebsite; slot <= psCustom; ++slot) {
    connect(pnlSelectFiles->RunButton(slot), &QToolButton::clicked, this, [this, slot] { SelectPreset(slot, 4); });
    connect(pnlSelectFiles->EditButton(slot), &QToolButton::clicked, this, [this, slot] { SelectPreset(slot, 2); });
  }
  connect(pnlSelectFiles->btnThumbnail, &QToolButton::clicked, this, &TfrmBatch::btnThumbnailClick);
  connect(pnlSelectFiles->btnFilesAdd, &QToolButton::clicked, this, &TfrmBatch::btnFilesAddClick);
  connect(pnlSelectFiles->btnAddFolder, &QToolButton::clicked, this, &TfrmBatch::btnAddFolderClick);
  connect(pnlSelectFiles->btnFilesRemove, &QToolButton::clicked, this, &TfrmBatch::btnFilesRemoveClick);
  connect(pnlSelectFiles->btnMoveUp, &QToolButton::clicked, this, &TfrmBatch::btnMoveUpClick);
  connect(pnlSelectFiles->btnMoveDown, &QToolButton::clicked, this, &TfrmBatch::btnMoveDownClick);
  connect(pnlSelectFiles->miRemove, &QAction::triggered, this, &TfrmBatch::btnFilesRemoveClick);
  connect(pnlSelectFiles->pumFiles, &QMenu::aboutToShow, this, &TfrmBatch::pumFilesPopup);
  connect(pnlSelectFiles->miOpenWithList, &QMenu::aboutToShow, this, &TfrmBatch::miOpenWithListPopup);
  connect(lvFiles, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { pnlSelectFiles->pumFiles->popup(lvFiles->viewport()->mapToGlobal(pos)); });
  connect(lvFiles, &TFileListView::itemSelectionChanged, this, &TfrmBatch::UpdateSelectionControls);
  connect(lvFiles, &TFileListView::itemDoubleClicked, this, &TfrmBatch::lvFilesDblClick);
  connect(lvFiles, &TFileListView::DeletePressed, this, &TfrmBatch::btnFilesRemoveClick);
  connect(lvFiles, &TFileListView::MoveUpPressed, this, &TfrmBatch::MoveEntryUp);
  connect(lvFiles, &TFileListView::MoveDownPressed, this, &TfrmBatch::MoveEntryDown);

  connect(pnlSize->cboOutputFormat, &QComboBox::currentIndexChanged, this, &TfrmBatch::cboOutputFormatChange);
  connect(pnlRename->cboRenameFileCase, &QComboBox::currentIndexChanged, this, &TfrmBatch::cboOutputFormatChange);
  for (QRadioButton* r : {pnlRename->optNoRename, pnlRename->optRenameTemplate, pnlRename->optRenameSameFolder,
                          pnlRename->optRenameSpecFolder})
    connect(r, &QRadioButton::toggled, this, &TfrmBatch::UpdateRenameControls);
  connect(pnlRename->txtRenameTemplate, &QLineEdit::textChanged, this, &TfrmBatch::UpdateRenameControls);
  connect(pnlRename->txtRenameDestFolder, &QLineEdit::textChanged, this, &TfrmBatch::txtRenameDestFolderChange);
  connect(pnlRename->btnRenameDest, &QPushButton::clicked, this, &TfrmBatch::btnRenameDestClick);
  // Only the user's clicks store the flags: loading the page must not write
  // one box's stale state while the other is being set.
  connect(pnlRename->chkTextWM, &QCheckBox::clicked, this, &TfrmBatch::chkTextWMClick);
  connect(pnlRename->chkImageWM, &QCheckBox::clicked, this, &TfrmBatch::chkTextWMClick);
  connect(pnlRename->btnWatermarkProperties, &QPushButton::clicked, this, &TfrmBatch::btnWatermarkPropertiesClick);
  connect(pnlConfirm->btnPreviewFirst, &QPushButton::clicked, this, &TfrmBatch::btnPreviewFirstClick);
}

void TfrmBatch::ShowStep() {
  const int step = model_.Step();
  QWidget* const pages[] = {pnlSelectFiles, pnlSize, pnlRename, pnlConfirm, pnlProcess};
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
      if (model_.Active()) pnlConfirm->memoConfirm->setPlainText(QLines(model_.Confirmation(lvFiles->Paths())));
      break;
    default:
      break;
  }
  ShowButtons();
  lblStepName->setText(QString::fromStdString(model_.StepName()));
  if (step == kStepProcess) StartRun();
}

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
  pnlProcess->btnCancelProcess->setEnabled(b.CancelProcess.Enabled);
  pnlProcess->btnOpenDestination->setEnabled(b.OpenDestination.Enabled);
  pnlProcess->btnUploadFiles->setEnabled(b.UploadFiles.Enabled);
}

void TfrmBatch::SaveShownPage() {
  if (model_.Step() == kStepSize) SaveSizePage();
  else if (model_.Step() == kStepRename) SaveRenamePage();
}

void TfrmBatch::btnNextClick() {
  if (!model_.CanGoNext()) return;
  if (model_.Step() == kStepRename && pnlRename->optRenameSpecFolder->isChecked()) {
    // "~/web" or "web" would otherwise be made inside whatever folder the
    // program happened to be started from.
    QLineEdit* dest = pnlRename->txtRenameDestFolder;
    const QString full = QPath(AbsoluteTypedFolder(SPath(dest->text().trimmed())));
    if (full != dest->text()) dest->setText(full);
    if (!EnsureFolder(SPath(pnlRename->txtRenameDestFolder->text()), false, prompter_)) {
      pnlRename->txtRenameDestFolder->setFocus();
      pnlRename->txtRenameDestFolder->selectAll();
      return;
    }
  }
  if (model_.Step() == kStepRename && pnlRename->optRenameTemplate->isChecked() &&
      !IsSafeNameTemplate(S(pnlRename->txtRenameTemplate->text()))) {
    // A template such as "../x" would write outside the output folder.
    prompter_->ShowMessage("Filename prefix", "Filename has invalid characters", PromptIcon::Warning);
    pnlRename->txtRenameTemplate->setFocus();
    pnlRename->txtRenameTemplate->selectAll();
    return;
  }
  SaveShownPage();
  model_.Next();
  ShowStep();
}

void TfrmBatch::btnBackClick() {
  if (!model_.CanGoBack()) return;
  SaveShownPage();
  model_.Back();
  ShowStep();
}

void TfrmBatch::btnFinishClick() {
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
    model_.BuildPresetHints();
    ShowPresetHints();
  }
}

void TfrmBatch::SelectPreset(int slot, int step) {
  if (!model_.ChoosePreset(slot)) return;
  if (step == kStepConfirm && !AskBatchName()) return;
  if (model_.OpenPreset(step)) ShowStep();
}

bool TfrmBatch::AskBatchName() {
  if (!model_.AsksBatchName()) return true;
  std::string text = model_.Active()->OutFileName;
  for (;;) {
    auto answer = prompter_->AskText("Filename prefix", "Please choose a name for this batch:", text, false);
    if (!answer) return false;
    if (model_.SetBatchName(*answer)) return true;
    prompter_->ShowMessage("Filename prefix", "Filename has invalid characters", PromptIcon::Warning);
    text = *answer;
  }
}

void TfrmBatch::UpdatePresetButtons() {
  model_.SetFileCount(lvFiles->Count());
  const bool any = model_.PresetButtons().Enabled;
  for (int slot = psWebsite; slot <= psCustom; ++slot) {
    pnlSelectFiles->RunButton(slot)->setEnabled(any);
    pnlSelectFiles->EditButton(slot)->setEnabled(any);
  }
  pnlSelectFiles->btnThumbnail->setEnabled(any);
}

void TfrmBatch::ShowPresetHints() {
  for (int slot = psWebsite; slot <= psCustom; ++slot)
    pnlSelectFiles->RunButton(slot)->setToolTip(QLines(model_.PresetHints()[static_cast<std::size_t>(slot - 1)]));
}

void TfrmBatch::LoadSizePage() {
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
  pnlRename->UpdateRenameControls();
  model_.SetRenameFolder(pnlRename->optRenameSameFolder->isChecked(), S(pnlRename->txtRenameDestFolder->text()));
  btnNext->setEnabled(model_.Buttons().Next.Enabled);
}

void TfrmBatch::cboOutputFormatChange() {
  pnlRename->ShowFileExt(pnlSize->cboOutputFormat->currentIndex());
  pnlSize->UpdateQualityControls();
}

void TfrmBatch::txtRenameDestFolderChange() {
  if (model_.Step() == kStepRename) UpdateRenameControls();
}

void TfrmBatch::btnRenameDestClick() {
  QString typed = pnlRename->txtRenameDestFolder->text();
  std::error_code ec;
  QString start = std::filesystem::is_directory(SPath(typed), ec) ? typed : QString();
  if (auto folder = dialogs_->ChooseFolder(this, tr("Destination folder for the images"), start, QString(), nullptr))
    pnlRename->txtRenameDestFolder->setText(*folder);
}

void TfrmBatch::chkTextWMClick() {
  TImgSettings* s = model_.Active();
  if (!s) return;
  s->UseTextWatermark = pnlRename->chkTextWM->isChecked();
  s->UseImageWatermark = pnlRename->chkImageWM->isChecked();
  pnlRename->btnWatermarkProperties->setEnabled(s->UseTextWatermark || s->UseImageWatermark);
}

void TfrmBatch::btnWatermarkPropertiesClick() { emit WatermarkPropertiesRequested(); }

void TfrmBatch::btnPreviewFirstClick() {
  model_.Presets().SaveAllSettings();
  emit PreviewFirstImageRequested();
}

void TfrmBatch::btnThumbnailClick() {
  QStringList files;
  for (const std::string& p : lvFiles->Paths()) files << QPath(p);
  emit ThumbnailWizardRequested(files);
}

}  // namespace pictaro::gui
