// The gallery wizard's step 3: the generation's progress and result.
#include "gui/gallery_processing_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/qt_text.h"
#include "gui/widget_name.h"

namespace pictaro::gui {

// The gauge starts at range 0..1 with value 0, an empty bar. A 0..0 range would show Qt's busy
// indicator instead. The three buttons stay disabled and the first-page row hidden until a result
// exists.
TGalleryProcessingPage::TGalleryProcessingPage(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("pnlProcessing"));
  lblProcStatus = Named(new QLabel(tr("Processing..."), this), "lblProcStatus");
  // Plain text makes any status line show literally, even if it contains markup.
  lblProcStatus->setTextFormat(Qt::PlainText);
  lblProcStatus->setWordWrap(true);
  pbStatus = Named(new QProgressBar(this), "pbStatus");
  pbStatus->setRange(0, 1);
  pbStatus->setValue(0);
  btnStop = Named(new QPushButton(tr("Stop"), this), "btnStop");
  btnOpenPage = Named(new QPushButton(tr("Open HTML Thumbnail Page"), this), "btnOpenPage");
  lblFirstPage = Named(new QLabel(tr("First Page:"), this), "lblFirstPage");
  editFirstPage = Named(new QLineEdit(this), "editFirstPage");
  editFirstPage->setReadOnly(true);
  btnUploadFiles = Named(new QPushButton(tr("Upload Files..."), this), "btnUploadFiles");
  for (QPushButton* b : {btnStop, btnOpenPage, btnUploadFiles}) {
    b->setAutoDefault(false);
    b->setEnabled(false);
  }
  lblFirstPage->setVisible(false);
  editFirstPage->setVisible(false);

  auto* stop = new QHBoxLayout;
  stop->addStretch();
  stop->addWidget(btnStop);
  auto* first = new QHBoxLayout;
  first->addWidget(lblFirstPage);
  first->addWidget(editFirstPage, 1);
  auto* results = new QHBoxLayout;
  results->addWidget(btnOpenPage);
  results->addWidget(btnUploadFiles);
  results->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addStretch();
  layout->addWidget(lblProcStatus);
  layout->addWidget(pbStatus);
  layout->addLayout(stop);
  layout->addSpacing(16);
  layout->addLayout(first);
  layout->addLayout(results);
  layout->addStretch();

  connect(btnStop, &QPushButton::clicked, this, &TGalleryProcessingPage::StopClicked);
  connect(btnOpenPage, &QPushButton::clicked, this, &TGalleryProcessingPage::OpenPageClicked);
  connect(btnUploadFiles, &QPushButton::clicked, this, &TGalleryProcessingPage::UploadClicked);
}

// The upload button's state is saved before it is disabled; swapping those two lines would always
// save false. GenerationEnded restores exactly this saved state, overriding any change made
// between the two calls.
void TGalleryProcessingPage::GenerationStarted() {
  btnOpenPage->setEnabled(false);
  uploadEnabledBefore_ = btnUploadFiles->isEnabled();
  // The list of produced files is rebuilt by this run.
  btnUploadFiles->setEnabled(false);
  lblProcStatus->setText(tr("Processing..."));
  SetGauge(0, 1);
}

void TGalleryProcessingPage::GenerationEnded() { btnUploadFiles->setEnabled(uploadEnabledBefore_); }

void TGalleryProcessingPage::ShowStatus(const QString& text) { lblProcStatus->setText(text); }

// The range is set before the value because QProgressBar ignores a value outside its current
// range. For example, with range 0..1, calling setValue(5) first would have no effect.
void TGalleryProcessingPage::SetGauge(int position, int maximum) {
  pbStatus->setRange(0, maximum);
  pbStatus->setValue(position);
}

void TGalleryProcessingPage::SetStopEnabled(bool on) { btnStop->setEnabled(on); }

// This is the only call that reveals the first-page row and enables "Open HTML Thumbnail Page".
void TGalleryProcessingPage::ShowFirstPage(const std::string& path) {
  editFirstPage->setText(QPath(path));
  btnOpenPage->setEnabled(true);
  btnUploadFiles->setEnabled(true);
  lblFirstPage->setVisible(true);
  editFirstPage->setVisible(true);
}

// This reads back the path as ShowFirstPage displayed it, converted from the read-only box.
std::string TGalleryProcessingPage::FirstPage() const { return SPath(editFirstPage->text()); }

}  // namespace pictaro::gui
