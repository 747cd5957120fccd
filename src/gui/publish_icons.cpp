/*
 * Draws the icons of the publishing windows in code. Each public function hands a painting routine
 * to Draw, which paints it antialiased onto a transparent 32 by 32 pixmap and wraps that in an
 * icon. The page-shaped icons share Page for their outline and folded corner, then add their own
 * contents on top.
 */
#include "gui/publish_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>

namespace pictaro::gui {
namespace {

constexpr int kSize = 32;

// The painter is ended before the pixmap is wrapped, so nothing is still being painted onto it.
QIcon Draw(const std::function<void(QPainter&)>& paint) {
  QPixmap pm(kSize, kSize);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  paint(p);
  p.end();
  return QIcon(pm);
}

// A sheet of paper with a folded corner.
void Page(QPainter& p, QColor fill) {
  QPainterPath path;
  path.moveTo(7, 3);
  path.lineTo(20, 3);
  path.lineTo(26, 9);
  path.lineTo(26, 29);
  path.lineTo(7, 29);
  path.closeSubpath();
  p.setPen(QPen(QColor(90, 90, 90), 1.2));
  p.setBrush(fill);
  p.drawPath(path);
  // These two lines draw the fold: from the top of the cut corner down to (20, 9), then across to
  // the right edge.
  p.drawLine(QPointF(20, 3), QPointF(20, 9));
  p.drawLine(QPointF(20, 9), QPointF(26, 9));
}

}  // namespace

QIcon ServerIcon() {
  return Draw([](QPainter& p) {
    p.setPen(QPen(QColor(50, 60, 80), 1.2));
    for (int i = 0; i < 3; ++i) {
      // Three units stacked 9 pixels apart, each 7 tall: they start at y 4, 13 and 22, and the
      // last ends at 29, inside the 32-pixel square.
      QRectF unit(5, 4 + i * 9, 22, 7);
      p.setBrush(QColor(120, 140, 170));
      p.drawRoundedRect(unit, 1.5, 1.5);
      p.setBrush(QColor(90, 220, 110));
      p.drawEllipse(QPointF(23, unit.center().y()), 1.3, 1.3);
    }
  });
}

QIcon TextFileIcon() {
  return Draw([](QPainter& p) {
    Page(p, Qt::white);
    p.setPen(QPen(QColor(70, 110, 180), 1.5));
    // Four text lines at y 13, 17, 21 and 25; the last stops at x 17, shorter, like the end of a
    // paragraph.
    for (int y = 13; y <= 25; y += 4) p.drawLine(QPointF(10, y), QPointF(y == 25 ? 17 : 23, y));
  });
}

QIcon BinaryFileIcon() {
  return Draw([](QPainter& p) {
    Page(p, QColor(255, 246, 220));
    // A small picture: sky and a hill.
    QRectF frame(10, 12, 13, 13);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(110, 170, 235));
    p.drawRect(frame);
    p.setBrush(QColor(70, 150, 80));
    p.drawEllipse(QPointF(15, 27), 9, 6);
    p.setBrush(QColor(250, 200, 60));
    p.drawEllipse(QPointF(20, 15.5), 2, 2);
  });
}

QIcon FolderIcon() {
  return Draw([](QPainter& p) {
    p.setPen(QPen(QColor(150, 110, 30), 1.2));
    p.setBrush(QColor(240, 200, 90));
    QPainterPath path;
    path.moveTo(3, 8);
    path.lineTo(12, 8);
    path.lineTo(15, 11);
    path.lineTo(29, 11);
    path.lineTo(29, 27);
    path.lineTo(3, 27);
    path.closeSubpath();
    p.drawPath(path);
  });
}

QIcon RemoteFileIcon() {
  return Draw([](QPainter& p) { Page(p, Qt::white); });
}

}  // namespace pictaro::gui
