// The gallery wizard: construction, the three pages and the bottom buttons,
// and the settings read into the pages and stored from them.
#include "gui/frm_web_thumbnail_wizard.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "core/prompter.h"
#include "gui/dialogs.h"
#include "gui/gallery_pages_page.h"
#include "gui/gallery_processing_page.h"
#include "gui/gallery_worker.h"
#include "gui/qt_document_opener.h"
#include "gui/qt_prompter.h"
#include "gui/widget_name.h"
#include "gui/window_placement.h"

namespace pictaro::gui {

TfrmWebThumbnailWizard::TfrmWebThumbnailWizard(const std::string& defaultOutputFolder,
                                               const TGalleryWizardServices& services, QWidget* parent,
                                               const TGalleryFiles& files)
    : QDialog(parent), files_(files), defaultOutputFolder_(defaultOutputFolder) {
  setObjectName(QStringLiteral("frmWebThumbnailWizard"));
  // Each service left null is replaced by one the wizard owns. prompter_ and opener_ then point at
  // whichever one applies, and the dialogs service goes straight to step 2.
  if (!services.prompter) ownPrompter_ = std::make_unique<TQtPrompter>(this);
  if (!services.dialogs) ownDialogs_ = std::make_unique<TQtDialogs>();
  if (!services.opener) ownOpener_ = std::make_unique<TQtDocumentOpener>();
  prompter_ = services.prompter ? services.prompter : ownPrompter_.get();
  opener_ = services.opener ? services.opener : ownOpener_.get();
  worker_ = new TGalleryWorker(this);
  // Generation defaults to one job; GalleryOptions() lets a caller change this before a run.
  galleryOptions_.Jobs = 1;

  setWindowTitle(tr("Create HTML Thumbnail Table"));
  setModal(true);
  pnlStepOne = new TGalleryPagesPage(this);
  pnlStepTwo = new TGalleryOutputPage(services.dialogs ? *services.dialogs : *ownDialogs_, services.chooseFont, this);
  pnlProcessing = new TGalleryProcessingPage(this);
  auto* pages = new QStackedLayout;
  pages->setStackingMode(QStackedLayout::StackAll);  // visibility is set by ShowGalleryStep
  for (QWidget* p : std::initializer_list<QWidget*>{pnlStepOne, pnlStepTwo, pnlProcessing}) pages->addWidget(p);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 8);
  layout->addLayout(pages, 1);
  layout->addSpacing(8);
  layout->addWidget(BuildBottomButtons());
  ConnectControls();

  // The settings are loaded before the first step is shown, and the window is sized before
  // centring so that centring uses the final size.
  LoadGallerySettings();
  ShowGalleryStep();
  adjustSize();
  CenterWindow(this);
}

TfrmWebThumbnailWizard::~TfrmWebThumbnailWizard() {
  // The stop flag, the same one StopRequested reports, is set before the worker is shut down.
  stopRequested_ = true;
  worker_->Shutdown();
}

QWidget* TfrmWebThumbnailWizard::BuildBottomButtons() {
  auto* host = new QWidget(this);
  auto button = [host](const char* name, const QString& text) {
    auto* b = Named(new QPushButton(text, host), name);
    // Without auto-default, a focused wizard button does not become the one that Enter presses.
    b->setAutoDefault(false);
    return b;
  };
  btnHelp = button("btnHelp", tr("Help"));
  btnBack = button("btnBack", tr("<- Back"));
  btnNext = button("btnNext", tr("Next ->"));
  btnFinish = button("btnFinish", tr("Finish"));
  btnCancel = button("btnCancel", tr("Cancel"));
  // Finish sits where Next is; only one of them is shown at a time.
  auto* nav = new QStackedLayout;
  nav->setStackingMode(QStackedLayout::StackAll);
  nav->addWidget(btnNext);
  nav->addWidget(btnFinish);
  // Next starts out shown and Finish hidden in the same slot.
  btnFinish->setVisible(false);
  auto* layout = new QHBoxLayout(host);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(btnHelp);
  layout->addStretch();
  layout->addWidget(btnBack);
  layout->addLayout(nav);
  layout->addSpacing(12);
  layout->addWidget(btnCancel);
  return host;
}

void TfrmWebThumbnailWizard::ConnectControls() {
  connect(btnNext, &QPushButton::clicked, this, &TfrmWebThumbnailWizard::btnNextClick);
  connect(btnBack, &QPushButton::clicked, this, &TfrmWebThumbnailWizard::btnBackClick);
  connect(btnFinish, &QPushButton::clicked, this, &TfrmWebThumbnailWizard::btnFinishClick);
  connect(btnCancel, &QPushButton::clicked, this, &TfrmWebThumbnailWizard::btnCancelClick);
  connect(btnHelp, &QPushButton::clicked, this, &TfrmWebThumbnailWizard::btnHelpClick);
  // The page style of step 1 decides which page properties of step 2 are usable.
  connect(pnlStepOne, &TGalleryPagesPage::PageStyleChanged, pnlStepTwo, &TGalleryOutputPage::SetPageStyle);
  connect(pnlProcessing, &TGalleryProcessingPage::StopClicked, this, &TfrmWebThumbnailWizard::btnStopClick);
  connect(pnlProcessing, &TGalleryProcessingPage::OpenPageClicked, this, &TfrmWebThumbnailWizard::btnOpenPageClick);
  connect(pnlProcessing, &TGalleryProcessingPage::UploadClicked, this, &TfrmWebThumbnailWizard::btnUploadFilesClick);
  connect(worker_, &TGalleryWorker::Status, pnlProcessing, &TGalleryProcessingPage::ShowStatus);
  connect(worker_, &TGalleryWorker::OverallGauge, pnlProcessing, &TGalleryProcessingPage::SetGauge);
  connect(worker_, &TGalleryWorker::Finished, this, &TfrmWebThumbnailWizard::GenerationDone);
}

void TfrmWebThumbnailWizard::LoadGallerySettings() {
  const GallerySettings s = pictaro::LoadGallerySettings(files_, defaultOutputFolder_);
  pnlStepOne->Load(s);
  pnlStepTwo->Load(s);
  // Step 2's page style is set explicitly so that it matches step 1 right after loading.
  pnlStepTwo->SetPageStyle(pnlStepOne->PageStyle());
  // What the controls hold now counts as unchanged: only what the user
  // changes is written over values another program may store meanwhile.
  storedSettings_ = ControlSettings();
}

void TfrmWebThumbnailWizard::SaveGallerySettings() {
  std::string error;
  const GallerySettings s = ControlSettings();
  // The settings as last read or written are passed as the baseline when there are any. After a
  // successful save they become the new baseline; after a failure the old baseline is kept and the
  // error is shown.
  const bool saved = pictaro::SaveGallerySettings(files_, s, &error, storedSettings_ ? &*storedSettings_ : nullptr);
  if (saved) storedSettings_ = s;
  if (!saved)
    prompter_->ShowMessage("Error", "The gallery settings could not be saved:\r\n" + error, PromptIcon::Error);
}

GallerySettings TfrmWebThumbnailWizard::ControlSettings() const {
  // Both pages write their fields into one record that starts from default values.
  GallerySettings s;
  pnlStepOne->Save(s);
  pnlStepTwo->Save(s);
  return s;
}

}  // namespace pictaro::gui
