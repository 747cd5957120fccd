// The gallery wizard's steps: navigation, the check of the output folder,
// the generation on step 3 and what its buttons do with the result.
#include <QPushButton>

#include "core/gallery/output_folder_check.h"
#include "core/platform/folders.h"
#include "core/platform/shell.h"
#include "core/prompter.h"
#include "core/publish/remote_tree.h"
#include "gui/frm_web_thumbnail_wizard.h"
#include "gui/gallery_pages_page.h"
#include "gui/gallery_processing_page.h"
#include "gui/gallery_worker.h"
#include "gui/qt_text.h"

namespace pictaro::gui {
namespace {

// At most this many failures are listed in the message after a generation.
constexpr std::size_t kFailuresShown = 15;

std::string FailureText(const std::vector<std::string>& failures) {
  std::string text = "These files could not be made into the gallery:";
  for (std::size_t i = 0; i < failures.size() && i < kFailuresShown; ++i) text += "\r\n" + failures[i];
  if (failures.size() > kFailuresShown)
    text += "\r\n... and " + std::to_string(failures.size() - kFailuresShown) + " more.";
  return text;
}

}  // namespace

bool TfrmWebThumbnailWizard::GenerationInProgress() const { return worker_->Running(); }

void TfrmWebThumbnailWizard::ShowGalleryStep() {
  const int step = model_.Step();
  pnlStepOne->setVisible(step == kGalleryStepPages);
  pnlStepTwo->setVisible(step == kGalleryStepOutput);
  pnlProcessing->setVisible(step == kGalleryStepGenerate);
  ShowButtons();
  if (step == kGalleryStepGenerate) GenerateGallery();
}

void TfrmWebThumbnailWizard::ShowButtons() {
  const TGalleryWizardButtons b = model_.Buttons();
  btnBack->setEnabled(b.BackEnabled);
  btnNext->setVisible(b.NextVisible);
  btnNext->setEnabled(b.NextEnabled);
  btnFinish->setVisible(b.FinishVisible);
  btnFinish->setEnabled(b.FinishEnabled);
  pnlProcessing->SetStopEnabled(b.StopEnabled);
}

void TfrmWebThumbnailWizard::btnNextClick() {
  if (model_.Next()) ShowGalleryStep();
}

void TfrmWebThumbnailWizard::btnBackClick() {
  if (GenerationInProgress()) return;
  if (model_.Back()) ShowGalleryStep();
}

void TfrmWebThumbnailWizard::btnCancelClick() { reject(); }

void TfrmWebThumbnailWizard::btnFinishClick() {
  if (!model_.CanFinish()) return;
  switch (CheckGalleryOutputFolder(pnlStepTwo->OutputFolder(), *prompter_)) {
    case TOutputFolderCheck::EmptyFolder: pnlStepTwo->FocusOutputFolder(); return;
    case TOutputFolderCheck::Stay: return;
    case TOutputFolderCheck::Proceed: break;
  }
  model_.StartGeneration();
  ShowGalleryStep();
}

void TfrmWebThumbnailWizard::GenerateGallery() {
  const GallerySettings s = ControlSettings();
  producedGalleryFiles_.clear();
  producedGalleryFolder_ = s.OutputFolder;
  launchAfterRun_ = s.Launch;
  // The list of produced files is rebuilt by this run: neither it nor the
  // way back (the model's rule) is offered until the run has ended.
  pnlProcessing->GenerationStarted();
  stopRequested_ = false;
  worker_->Start(inputFiles_, s, stopRequested_, galleryOptions_);
}

void TfrmWebThumbnailWizard::GenerationDone(const TGalleryResult& result) {
  producedGalleryFiles_ = result.ProducedGalleryFiles;
  model_.GenerationEnded();
  ShowButtons();
  pnlProcessing->GenerationEnded();
  if (closeAfterRun_) {
    const int code = *closeAfterRun_;
    closeAfterRun_.reset();
    emit GenerationFinished(result.Stopped);
    done(code);
    return;
  }
  // Nothing is left out silently: the status line alone would read
  // "Processing Completed!" with pictures missing.
  if (!result.Failures.empty())
    prompter_->ShowMessage(S(windowTitle()), FailureText(result.Failures), PromptIcon::Warning);
  if (launchAfterRun_ && !result.Stopped && !result.FirstPage.empty()) {
    OpenDocument(result.FirstPage, *opener_, *prompter_);
    pnlProcessing->ShowFirstPage(result.FirstPage);
  }
  emit GenerationFinished(result.Stopped);
}

void TfrmWebThumbnailWizard::done(int result) {
  if (GenerationInProgress()) {
    // Closing stops the generation at its next check and closes when it has ended.
    stopRequested_ = true;
    closeAfterRun_ = result;
    return;
  }
  SaveGallerySettings();
  QDialog::done(result);
}

void TfrmWebThumbnailWizard::btnStopClick() { stopRequested_ = true; }

void TfrmWebThumbnailWizard::btnOpenPageClick() { OpenDocument(pnlProcessing->FirstPage(), *opener_, *prompter_); }

void TfrmWebThumbnailWizard::btnUploadFilesClick() {
  QStringList files;
  for (const std::string& f : producedGalleryFiles_) files << QPath(f);
  // A gallery with subfolders (albums) is sent as a tree below its folder;
  // one without goes into one folder, as always.
  std::string error;
  bool tree = false;
  for (const std::string& f : producedGalleryFiles_) {
    auto subfolder = RemoteSubfolder(f, {producedGalleryFolder_}, &error);
    if (!subfolder || !subfolder->empty()) tree = true;
  }
  emit UploadRequested(files, tree ? QPath(producedGalleryFolder_) : QString());
}

void TfrmWebThumbnailWizard::btnHelpClick() { OpenDocument(DataFile("help/index.html"), *opener_, *prompter_); }

}  // namespace pictaro::gui
