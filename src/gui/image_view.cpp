/*
 * Shows one image shrunk to fit and centred, or else a wrapped message. Setting the image or the
 * message clears the other. The scaled pixmap is cached and rebuilt only when the target size
 * differs, after SetImage, SetMessage or a resize has dropped it. A left double click emits
 * DoubleClicked.
 */
#include "gui/image_view.h"

#include <QMouseEvent>
#include <QPainter>

#include "core/batch/fit_in_box.h"

namespace pictaro::gui {

TImageView::TImageView(QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  setMinimumSize(64, 48);
}

void TImageView::SetImage(const QImage& image) {
  image_ = image;
  message_.clear();
  scaled_ = QPixmap();
  update();
}

void TImageView::SetMessage(const QString& text) {
  image_ = QImage();
  message_ = text;
  scaled_ = QPixmap();
  update();
}

// Images are only ever shrunk to fit, never enlarged. For example, a 100x50 image in a 400x300
// view keeps its size at (150, 125).
QRect TImageView::Target() const {
  QSize size = image_.size();
  if (size.width() > width() || size.height() > height()) {
    // The size a conversion into a box of the view's size makes, not
    // QSize::scale's truncated one.
    const TSize fit = FitInBox(size.width(), size.height(), width(), height());
    size = QSize(fit.Width, fit.Height);
  }
  // This ensures the target is at least 1x1, so scaling never asks for an empty size.
  size = size.expandedTo(QSize(1, 1));
  return QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

void TImageView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (!image_.isNull()) {
    const QRect target = Target();
    if (scaled_.size() != target.size())
      scaled_ = QPixmap::fromImage(image_.scaled(target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    p.drawPixmap(target.topLeft(), scaled_);
  } else if (!message_.isEmpty()) {
    p.drawText(rect().adjusted(4, 4, -4, -4), Qt::AlignCenter | Qt::TextWordWrap, message_);
  }
}

// Dropping the cache frees the old-size pixmap; the next paint rebuilds it for the new size.
void TImageView::resizeEvent(QResizeEvent* event) {
  scaled_ = QPixmap();
  QWidget::resizeEvent(event);
}

// Only the left button emits DoubleClicked; every double click still reaches QWidget's handler.
void TImageView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) emit DoubleClicked();
  QWidget::mouseDoubleClickEvent(event);
}

}  // namespace pictaro::gui
