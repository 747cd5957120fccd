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

QPlainTextEdit& TfrmBatch::RunLog() const { return *pnlProcess->memoOutput; }

void TfrmBatch::StartRun() {
  if (!model_.CanStartRun() || RunInProgress()) return;
  producedFiles_.clear();
  cancelRequested_ = false;
  closeAfterRun_ = false;
  model_.RunStarted();
  ShowButtons();
  worker_->Start(batchRunner_, *model_.Active(), lvFiles->Paths(), cancelRequested_, batchOptions_);
}

void TfrmBatch::RunFinished(const TBatchResult& result) {
  producedFiles_ = result.ProducedFiles;
  model_.RunEnded(result.End);
  ShowButtons();
  switch (result.End) {
    case TBatchEnd::FolderFailed:
      if (model_.ReturnToRename()) ShowStep();
      pnlRename->txtRenameDestFolder->setFocus();
      pnlRename->txtRenameDestFolder->selectAll();
      break;
    case TBatchEnd::Refused:
      // Nothing was touched; the renaming template and the watermarks are
      // chosen on the rename page, so that is where the user goes back to.
      prompter_->ShowMessage("Cannot Process Files", result.Reason + "\r\n\r\nNo file was processed.",
                             PromptIcon::Warning);
      if (model_.ReturnToRename()) ShowStep();
      break;
    case TBatchEnd::Cancelled:
      break;
    case TBatchEnd::Completed:
      pnlProcess->pbOverall->setValue(pnlProcess->pbOverall->maximum());
      break;
  }
  emit BatchRunFinished(static_cast<int>(result.End));
  if (closeAfterRun_) {
    closeAfterRun_ = false;
    close();
  }
}

void TfrmBatch::btnCancelProcessClick() { cancelRequested_ = true; }

void TfrmBatch::btnOpenDestinationClick() {
  const TImgSettings* s = model_.Active();
  if (!s) return;
  std::string folder = s->OutFolderSame ? (lvFiles->Count() > 0 ? ExtractFilePath(lvFiles->FullPath(0)) : "")
                                        : s->OutFolderName;
  // A failure of the desktop's opener is not reported here (only a path
  // that is too long is).
  ShellOpen(folder, "", "", *opener_, *prompter_);
}

void TfrmBatch::btnUploadFilesClick() {
  QStringList files;
  for (const std::string& f : producedFiles_) files << QPath(f);
  emit UploadRequested(files);
}

}  // namespace pictaro::gui
