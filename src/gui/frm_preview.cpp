/*
 * Shows one picture at its own size, or a message when the picture is null, in a dialog whose
 * label sits inside a frameless scroll area. The constructor fills the label, records the content
 * size in pictureSize_, and then calls FitToScreen. FitToScreen shrinks that size with SizeFor and
 * centres the window on the work area. ShowPicture opens the window window-modal and has it
 * deleted on close, and releasing Escape closes it.
 */
#include "gui/frm_preview.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include "gui/window_placement.h"

namespace pictaro::gui {

TfrmPreview::TfrmPreview(QWidget* owner, const QImage& picture, const QString& message)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("frmPreview"));
  imgPreview = new QLabel;
  imgPreview->setObjectName(QStringLiteral("imgPreview"));
  imgPreview->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  if (!picture.isNull()) {
    imgPreview->setPixmap(QPixmap::fromImage(picture));
    imgPreview->resize(picture.size());
    pictureSize_ = picture.size();
    setWindowTitle(QStringLiteral("%1x%2").arg(picture.width()).arg(picture.height()));
  } else {
    imgPreview->setText(message);
    // The margin is set before adjustSize so that the recorded size, and so the window, includes
    // it.
    imgPreview->setMargin(12);
    imgPreview->adjustSize();
    pictureSize_ = imgPreview->size();
    setWindowTitle(tr("Preview"));
  }
  // A picture larger than the screen is cut at the window's edges; the
  // scroll bars reach the rest of it.
  scroller_ = new QScrollArea(this);
  scroller_->setFrameShape(QFrame::NoFrame);
  scroller_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  scroller_->setWidget(imgPreview);
  // The label keeps its own size instead of stretching to the viewport, so the picture is never
  // scaled.
  scroller_->setWidgetResizable(false);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(scroller_);
  FitToScreen();
}

// Each side is cut only when it exceeds the screen. For example, 3000x2000 on a 1920x1080 screen
// gives 1870x980, while 1920x1000 on the same screen stays unchanged because equal is not larger.
QSize TfrmPreview::SizeFor(QSize picture, QSize screen) {
  QSize size = picture;
  if (size.height() > screen.height()) size.setHeight(screen.height() - 100);
  if (size.width() > screen.width()) size.setWidth(screen.width() - 50);
  return size;
}

void TfrmPreview::FitToScreen() {
  // The owner's screen is used when there is an owner. With no screen at all, the window takes the
  // content size uncut.
  const QScreen* screen = parentWidget() ? parentWidget()->screen() : this->screen();
  const QSize size = screen ? SizeFor(pictureSize_, screen->geometry().size()) : pictureSize_;
  resize(size);
  // Centred on the work area at the size it has, so a shrunk window stays
  // on the screen whole.
  const TScreens screens = CurrentScreens(parentWidget() ? parentWidget() : this);
  const TRect at = CenterOnWorkArea(screens.DefaultWorkArea, size.width(), size.height());
  move(at.Left, at.Top);
}

TfrmPreview* TfrmPreview::ShowPicture(QWidget* owner, const QImage& picture, const QString& message) {
  auto* window = new TfrmPreview(owner, picture, message);
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->open();
  return window;
}

void TfrmPreview::keyReleaseEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  // Every key other than Escape goes to QDialog's own handling.
  QDialog::keyReleaseEvent(event);
}

}  // namespace pictaro::gui
