/*
 * Builds the confirmation page: a frameless, read-only text area holding the run summary above a
 * row with the preview button. ShowSummary replaces the text. The button's click is only passed on
 * as PreviewFirstClicked for the window to handle.
 */
#include "gui/confirm_page.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pictaro::gui {

TConfirmPage::TConfirmPage(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("pnlConfirm"));
  memoConfirm = new QPlainTextEdit(this);
  memoConfirm->setObjectName(QStringLiteral("memoConfirm"));
  memoConfirm->setReadOnly(true);
  memoConfirm->setFrameShape(QFrame::NoFrame);
  // Read like a page of the dialog, not like an editor.
  QPalette pal = memoConfirm->palette();
  pal.setColor(QPalette::Base, pal.color(QPalette::Button));
  memoConfirm->setPalette(pal);
  btnPreviewFirst = new QPushButton(tr("   Preview First Image..."), this);
  btnPreviewFirst->setObjectName(QStringLiteral("btnPreviewFirst"));
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btnPreviewFirst);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(this);
  // Stretch factor 1 gives the summary all spare height, so the button row keeps its natural size.
  layout->addWidget(memoConfirm, 1);
  layout->addLayout(buttons);
  connect(btnPreviewFirst, &QPushButton::clicked, this, &TConfirmPage::PreviewFirstClicked);
}

// Each call replaces the whole summary.
void TConfirmPage::ShowSummary(const QString& text) { memoConfirm->setPlainText(text); }

}  // namespace pictaro::gui
