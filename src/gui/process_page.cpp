#include "gui/process_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/widget_name.h"

namespace pictaro::gui {

TProcessPage::TProcessPage(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("pnlProcess"));
  pbOverall = Named(new QProgressBar(this), "pbOverall");
  pbFile = Named(new QProgressBar(this), "pbFile");
  pbOverall->setRange(0, 1);
  pbOverall->setValue(0);
  pbFile->setRange(0, 100);
  pbFile->setValue(0);
  lblProgress = Named(new QLabel(this), "lblProgress");
  lblProgress->setTextFormat(Qt::PlainText);
  memoOutput = Named(new QPlainTextEdit(this), "memoOutput");
  memoOutput->setReadOnly(true);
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
  layout->addWidget(memoOutput, 1);
  layout->addLayout(buttons);
}

}  // namespace pictaro::gui
