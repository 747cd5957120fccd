/*
 * Builds the processing page of the batch window: an overall and a per-file progress bar, a status
 * line, a read-only log and three buttons that start disabled until the caller enables them
 * through SetButtonsEnabled. Clicks on the buttons are passed on as the page's own signals. The
 * remaining methods are thin setters that the batch run calls to report its progress and status.
 */
#include "gui/process_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "gui/widget_name.h"

namespace pictaro::gui {

TProcessPage::TProcessPage(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("pnlProcess"));
  pbOverall = Named(new QProgressBar(this), "pbOverall");
  pbFile = Named(new QProgressBar(this), "pbFile");
  // A range of 0 to 1 at value 0 shows an empty bar; a range of 0 to 0 would show a busy indicator
  // instead.
  pbOverall->setRange(0, 1);
  pbOverall->setValue(0);
  // The file gauge takes positions from 0 to 100; SetFileGauge passes its value through unchanged.
  pbFile->setRange(0, 100);
  pbFile->setValue(0);
  lblProgress = Named(new QLabel(this), "lblProgress");
  // Plain text, so a status line holding "<" or "&" is shown as written, not taken as markup.
  lblProgress->setTextFormat(Qt::PlainText);
  memoOutput = Named(new QPlainTextEdit(this), "memoOutput");
  memoOutput->setReadOnly(true);
  // Without wrapping each log line stays on one row and long paths scroll sideways.
  memoOutput->setLineWrapMode(QPlainTextEdit::NoWrap);
  btnCancelProcess = Named(new QPushButton(tr("Cancel Processing"), this), "btnCancelProcess");
  btnOpenDestination = Named(new QPushButton(tr("Open Destination Folder"), this), "btnOpenDestination");
  btnUploadFiles = Named(new QPushButton(tr("Upload Files..."), this), "btnUploadFiles");
  btnCancelProcess->setEnabled(false);
  btnOpenDestination->setEnabled(false);
  btnUploadFiles->setEnabled(false);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btnCancelProcess);
  buttons->addStretch();
  buttons->addWidget(btnOpenDestination);
  buttons->addWidget(btnUploadFiles);
  // The gauges stretch with the page.
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(tr("Overall Progress:"), this));
  layout->addWidget(pbOverall);
  layout->addWidget(new QLabel(tr("File Progress:"), this));
  layout->addWidget(pbFile);
  layout->addWidget(lblProgress);
  // Stretch factor 1 gives the log all the height the page has to spare.
  layout->addWidget(memoOutput, 1);
  layout->addLayout(buttons);
  connect(btnCancelProcess, &QPushButton::clicked, this, &TProcessPage::CancelClicked);
  connect(btnOpenDestination, &QPushButton::clicked, this, &TProcessPage::OpenDestinationClicked);
  connect(btnUploadFiles, &QPushButton::clicked, this, &TProcessPage::UploadClicked);
}

// Writes to both the status line and the log; ShowStatusLabel and AddLogLine write to only one of
// them.
void TProcessPage::ShowStatus(const QString& line) {
  lblProgress->setText(line);
  memoOutput->appendPlainText(line);
}

void TProcessPage::ShowStatusLabel(const QString& text) { lblProgress->setText(text); }

void TProcessPage::AddLogLine(const QString& line) { memoOutput->appendPlainText(line); }

void TProcessPage::ClearLog() {
  memoOutput->clear();
  lblProgress->clear();
}

void TProcessPage::SetOverallGauge(int position, int maximum) {
  // An empty range would turn the bar into a busy indicator.
  pbOverall->setRange(0, std::max(1, maximum));
  pbOverall->setValue(position);
}

void TProcessPage::SetFileGauge(int position) { pbFile->setValue(position); }

// Fills the bar to whatever maximum SetOverallGauge last set.
void TProcessPage::FillOverallGauge() { pbOverall->setValue(pbOverall->maximum()); }

void TProcessPage::SetButtonsEnabled(bool cancel, bool openDestination, bool upload) {
  btnCancelProcess->setEnabled(cancel);
  btnOpenDestination->setEnabled(openDestination);
  btnUploadFiles->setEnabled(upload);
}

}  // namespace pictaro::gui
