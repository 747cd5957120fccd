// The main window's wizard: the steps, the bottom buttons, the preset
// buttons, and the pages' load, store and enabling rules.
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
namespace {

const char* const kStepNames[] = {
    "Step 1 - Select Image File(s) for Batch Processing",
    "Step 2 - Select Image Size Options",
    "Step 3 - Select Image Renaming and Folder Options",
    "Step 4 - Confirmation Summary",
    "Processing Files",
};

}  // namespace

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
  QWidget* const pages[] = {pnlSelectFiles, pnlSize, pnlRename, pnlConfirm, pnlProcess};
  for (int i = 0; i < 5; ++i) pages[i]->setVisible(CurrentStep == i + 1);
  btnRestoreDefaults->setVisible(CurrentStep == 1);
  pnlProcess->btnUploadFiles->setEnabled(false);
  switch (CurrentStep) {
    case 1:
      BuildPresetHints();
      btnBack->setEnabled(false);
      btnBack->setVisible(false);
      btnNext->setEnabled(lvFiles->Count() > 0);
      btnNext->setVisible(false);
      btnFinish->setEnabled(false);
      btnFinish->setVisible(false);
      btnChangeSettings->setVisible(false);
      btnCancel->setText(tr("Exit"));
      UpdatePresetButtons();
      break;
    case 2:
      LoadSizePage();
      btnBack->setEnabled(true);
      btnBack->setVisible(true);
      btnNext->setEnabled(true);
      btnNext->setVisible(true);
      btnFinish->setEnabled(false);
      btnFinish->setVisible(true);
      btnChangeSettings->setVisible(false);
      btnCancel->setText(tr("Cancel"));
      break;
    case 3:
      LoadRenamePage();
      btnBack->setEnabled(true);
      UpdateRenameControls();
      btnFinish->setEnabled(false);
      btnCancel->setText(tr("Cancel"));
      break;
    case 4:
      btnBack->setVisible(false);
      btnNext->setVisible(false);
      btnFinish->setEnabled(true);
      btnFinish->setVisible(true);
      btnChangeSettings->setVisible(true);
      btnCancel->setText(tr("Cancel"));
      if (TImgSettings* s = Active()) pnlConfirm->memoConfirm->setPlainText(QLines(ConfirmationSummary(*s, lvFiles->Paths())));
      break;
    case 5:
      btnBack->setEnabled(true);
      btnBack->setVisible(true);
      btnNext->setEnabled(false);
      btnNext->setVisible(true);
      btnFinish->setEnabled(false);
      btnFinish->setVisible(true);
      btnCancel->setText(tr("Exit"));
      break;
    default:
      break;
  }
  if (CurrentStep >= 1 && CurrentStep <= 5) lblStepName->setText(QString::fromLatin1(kStepNames[CurrentStep - 1]));
  if (CurrentStep == 5) StartRun();
}

void TfrmBatch::btnNextClick() {
  if (RunInProgress() || CurrentStep < 1 || CurrentStep > 3 || !Active()) return;
  if (CurrentStep == 3 && pnlRename->optRenameSpecFolder->isChecked()) {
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
  if (CurrentStep == 3 && pnlRename->optRenameTemplate->isChecked() &&
      !IsSafeNameTemplate(S(pnlRename->txtRenameTemplate->text()))) {
    // A template such as "../x" would write outside the output folder.
    prompter_->ShowMessage("Filename prefix", "Filename has invalid characters", PromptIcon::Warning);
    pnlRename->txtRenameTemplate->setFocus();
    pnlRename->txtRenameTemplate->selectAll();
    return;
  }
  if (CurrentStep == 2) SaveSizePage();
  else if (CurrentStep == 3) SaveRenamePage();
  ++CurrentStep;
  ShowStep();
}

void TfrmBatch::btnBackClick() {
  if (RunInProgress() || CurrentStep <= 1) return;
  if (CurrentStep == 2) SaveSizePage();
  else if (CurrentStep == 3) SaveRenamePage();
  --CurrentStep;
  ShowStep();
}

void TfrmBatch::btnFinishClick() {
  if (RunInProgress()) return;
  if (btnFinish->text() == tr("Start Over")) {
    CurrentStep = 1;
    btnFinish->setText(tr("Convert Now"));
  } else {
    CurrentStep = 5;
  }
  ShowStep();
}

void TfrmBatch::btnCancelClick() {
  if (btnCancel->text() == tr("Exit")) {
    close();
    return;
  }
  CurrentStep = 1;
  ShowStep();
}

void TfrmBatch::btnChangeSettingsClick() {
  if (RunInProgress()) return;
  btnFinish->setText(tr("Convert Now"));
  CurrentStep = 2;
  ShowStep();
}

void TfrmBatch::btnRestoreDefaultsClick() {
  // A failed write of the settings file is not reported: the presets in
  // memory are reset all the same and the next save tries again.
  if (Presets.RestoreDefaults(*prompter_)) BuildPresetHints();
}

void TfrmBatch::SelectPreset(int slot, int step) {
  if (RunInProgress() || slot < psWebsite || slot > psCustom) return;
  Presets.ActiveSlot = slot;
  if (step == 4 && !AskBatchName()) return;
  CurrentStep = step;
  ShowStep();
}

bool TfrmBatch::AskBatchName() {
  TImgSettings* s = Active();
  if (!s || !s->OutRename) return true;
  std::string text = s->OutFileName;
  for (;;) {
    auto answer = prompter_->AskText("Filename prefix", "Please choose a name for this batch:", text, false);
    if (!answer) return false;
    if (!HasInvalidNameChars(*answer) && IsSafeNameTemplate(*answer)) {
      s->OutFileName = *answer;
      return true;
    }
    prompter_->ShowMessage("Filename prefix", "Filename has invalid characters", PromptIcon::Warning);
    text = *answer;
  }
}

void TfrmBatch::UpdatePresetButtons() {
  const bool any = lvFiles->Count() > 0;
  for (int slot = psWebsite; slot <= psCustom; ++slot) {
    pnlSelectFiles->RunButton(slot)->setEnabled(any);
    pnlSelectFiles->EditButton(slot)->setEnabled(any);
  }
  pnlSelectFiles->btnThumbnail->setEnabled(any);
}

void TfrmBatch::BuildPresetHints() {
  for (int slot = psWebsite; slot <= psCustom; ++slot) {
    PresetHints[static_cast<std::size_t>(slot - 1)] = PresetSummary(Presets.Slot(slot));
    pnlSelectFiles->RunButton(slot)->setToolTip(QLines(PresetHints[static_cast<std::size_t>(slot - 1)]));
  }
}

void TfrmBatch::LoadSizePage() {
  if (TImgSettings* s = Active()) pnlSize->Load(*s);
}

void TfrmBatch::SaveSizePage() {
  if (TImgSettings* s = Active()) pnlSize->Save(*s);
}

void TfrmBatch::LoadRenamePage() {
  if (TImgSettings* s = Active()) pnlRename->Load(*s);
}

void TfrmBatch::SaveRenamePage() {
  if (TImgSettings* s = Active()) pnlRename->Save(*s);
}

void TfrmBatch::UpdateRenameControls() {
  pnlRename->UpdateRenameControls();
  btnNext->setEnabled(pnlRename->NextAllowed());
}

void TfrmBatch::UpdateSizeControls() { pnlSize->UpdateSizeControls(); }

void TfrmBatch::UpdateColorDepthControls() { pnlSize->UpdateColorDepthControls(); }

void TfrmBatch::cboOutputFormatChange() {
  pnlRename->ShowFileExt(pnlSize->cboOutputFormat->currentIndex());
  pnlSize->UpdateQualityControls();
}

void TfrmBatch::txtRenameDestFolderChange() {
  if (CurrentStep == 3) UpdateRenameControls();
}

void TfrmBatch::btnRenameDestClick() {
  QString typed = pnlRename->txtRenameDestFolder->text();
  std::error_code ec;
  QString start = std::filesystem::is_directory(SPath(typed), ec) ? typed : QString();
  if (auto folder = dialogs_->ChooseFolder(this, tr("Destination folder for the images"), start, QString(), nullptr))
    pnlRename->txtRenameDestFolder->setText(*folder);
}

void TfrmBatch::chkTextWMClick() {
  TImgSettings* s = Active();
  if (!s) return;
  s->UseTextWatermark = pnlRename->chkTextWM->isChecked();
  s->UseImageWatermark = pnlRename->chkImageWM->isChecked();
  pnlRename->btnWatermarkProperties->setEnabled(s->UseTextWatermark || s->UseImageWatermark);
}

void TfrmBatch::btnWatermarkPropertiesClick() { emit WatermarkPropertiesRequested(); }

void TfrmBatch::btnPreviewFirstClick() {
  Presets.SaveAllSettings();
  emit PreviewFirstImageRequested();
}

void TfrmBatch::btnThumbnailClick() {
  QStringList files;
  for (const std::string& p : lvFiles->Paths()) files << QPath(p);
  emit ThumbnailWizardRequested(files);
}

}  // namespace pictaro::gui
