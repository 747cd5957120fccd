// The main window's processing page: starting the run on its worker,
// showing its reports, and the commands that act on its results.
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

#include "core/platform/shell.h"
#include "core/prompter.h"
#include "core/util/name_checks.h"
#include "gui/file_list_view.h"
#include "gui/frm_batch.h"
#include "gui/process_page.h"
#include "gui/qt_text.h"
#include "gui/rename_page.h"

namespace pictaro::gui {

void TfrmBatch::ConnectRun() {
  TProcessPage* p = pnlProcess;
  connect(worker_, &TBatchWorker::StepName, lblStepName, &QLabel::setText);
  connect(worker_, &TBatchWorker::Status, this, [p](const QString& line) {
    p->lblProgress->setText(line);
    p->memoOutput->appendPlainText(line);
  });
  connect(worker_, &TBatchWorker::StatusLabel, p->lblProgress, &QLabel::setText);
  connect(worker_, &TBatchWorker::LogLine, p->memoOutput, &QPlainTextEdit::appendPlainText);
  connect(worker_, &TBatchWorker::ClearLog, this, [p] {
    p->memoOutput->clear();
    p->lblProgress->clear();
  });
  connect(worker_, &TBatchWorker::OverallGauge, this, [p](int position, int maximum) {
    // An empty range would turn the bar into a busy indicator.
    p->pbOverall->setRange(0, std::max(1, maximum));
    p->pbOverall->setValue(position);
  });
  connect(worker_, &TBatchWorker::FileGauge, p->pbFile, &QProgressBar::setValue);
  connect(worker_, &TBatchWorker::Finished, this, &TfrmBatch::RunFinished);
  connect(p->btnCancelProcess, &QPushButton::clicked, this, &TfrmBatch::btnCancelProcessClick);
  connect(p->btnOpenDestination, &QPushButton::clicked, this, &TfrmBatch::btnOpenDestinationClick);
  connect(p->btnUploadFiles, &QPushButton::clicked, this, &TfrmBatch::btnUploadFilesClick);
}

void TfrmBatch::StartRun() {
  TImgSettings* s = Active();
  if (!s || RunInProgress()) return;
  ProducedFiles.clear();
  CancelRequested = false;
  closeAfterRun_ = false;
  // While the run works, nothing may start another one or change the list
  // or the preset under it: the page switches are locked until it ends.
  btnBack->setEnabled(false);
  btnChangeSettings->setEnabled(false);
  pnlProcess->btnOpenDestination->setEnabled(false);
  pnlProcess->btnCancelProcess->setEnabled(true);
  worker_->Start(BatchRunner, *s, lvFiles->Paths(), CancelRequested, BatchOptions);
}

void TfrmBatch::RunFinished(const TBatchResult& result) {
  ProducedFiles = result.ProducedFiles;
  TProcessPage* p = pnlProcess;
  p->btnCancelProcess->setEnabled(false);
  btnFinish->setEnabled(true);
  btnBack->setEnabled(true);
  btnChangeSettings->setEnabled(true);
  switch (result.End) {
    case TBatchEnd::FolderFailed:
      if (CurrentStep == 5) {
        CurrentStep = 3;
        ShowStep();
      }
      pnlRename->txtRenameDestFolder->setFocus();
      pnlRename->txtRenameDestFolder->selectAll();
      break;
    case TBatchEnd::Refused:
      // Nothing was touched; the renaming template and the watermarks are
      // chosen on the rename page, so that is where the user goes back to.
      prompter_->ShowMessage("Cannot Process Files", result.Reason + "\r\n\r\nNo file was processed.",
                             PromptIcon::Warning);
      if (CurrentStep == 5) {
        CurrentStep = 3;
        ShowStep();
      }
      break;
    case TBatchEnd::Cancelled:
      p->btnUploadFiles->setEnabled(false);
      p->btnOpenDestination->setEnabled(true);
      break;
    case TBatchEnd::Completed:
      p->btnOpenDestination->setEnabled(true);
      p->btnUploadFiles->setEnabled(true);
      p->pbOverall->setValue(p->pbOverall->maximum());
      btnFinish->setText(tr("Start Over"));
      break;
  }
  emit BatchRunFinished(static_cast<int>(result.End));
  if (closeAfterRun_) {
    closeAfterRun_ = false;
    close();
  }
}

void TfrmBatch::btnCancelProcessClick() { CancelRequested = true; }

void TfrmBatch::btnOpenDestinationClick() {
  TImgSettings* s = Active();
  if (!s) return;
  std::string folder = s->OutFolderSame ? (lvFiles->Count() > 0 ? ExtractFilePath(lvFiles->FullPath(0)) : "")
                                        : s->OutFolderName;
  // A failure of the desktop's opener is not reported here (only a path
  // that is too long is).
  ShellOpen(folder, "", "", *opener_, *prompter_);
}

void TfrmBatch::btnUploadFilesClick() {
  QStringList files;
  for (const std::string& f : ProducedFiles) files << QPath(f);
  emit UploadRequested(files);
}

}  // namespace pictaro::gui
