#pragma once
// A picture shown scaled to fit (never enlarged), centred, without border;
// or, in its place, a line of text such as why a file could not be read.
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QWidget>

namespace pictaro::gui {

class TImageView final : public QWidget {
  Q_OBJECT

 public:
  explicit TImageView(QWidget* parent = nullptr);

  void SetImage(const QImage& image);
  // Shows no picture, only `text` (may be empty).
  void SetMessage(const QString& text);

  const QImage& Image() const { return image_; }
  const QString& Message() const { return message_; }
  // Where the picture is drawn: its own size when it fits the view, else
  // fitted into the view as a conversion fits into a box (FitInBox), centred.
  QRect Target() const;

 signals:
  void DoubleClicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  QImage image_;
  QString message_;
  QPixmap scaled_;  // the picture at its size on screen, made once per size
};

}  // namespace pictaro::gui
