// The main window's processing page: starting the run on its worker,
// showing its reports, and the commands that act on its results.
#include <QLabel>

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
  connect(worker_, &TBatchWorker::Status, p, &TProcessPage::ShowStatus);
  connect(worker_, &TBatchWorker::StatusLabel, p, &TProcessPage::ShowStatusLabel);
  connect(worker_, &TBatchWorker::LogLine, p, &TProcessPage::AddLogLine);
  connect(worker_, &TBatchWorker::ClearLog, p, &TProcessPage::ClearLog);
  connect(worker_, &TBatchWorker::OverallGauge, p, &TProcessPage::SetOverallGauge);
  connect(worker_, &TBatchWorker::FileGauge, p, &TProcessPage::SetFileGauge);
  connect(worker_, &TBatchWorker::Finished, this, &TfrmBatch::RunFinished);
  connect(p, &TProcessPage::CancelClicked, this, &TfrmBatch::btnCancelProcessClick);
  connect(p, &TProcessPage::OpenDestinationClicked, this, &TfrmBatch::btnOpenDestinationClick);
  connect(p, &TProcessPage::UploadClicked, this, &TfrmBatch::btnUploadFilesClick);
}

QPlainTextEdit& TfrmBatch::RunLog() const { return pnlProcess->Log(); }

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
      pnlRename->FocusDestFolder();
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
      pnlProcess->FillOverallGauge();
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
