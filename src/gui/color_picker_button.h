#pragma once
// A colour-picker button: a swatch of the chosen colour and an optional
// caption, with a drop-down of palette colours, "More Colors..." (the colour
// dialog) and, when the button offers one, a default entry ("None").
// Colours go in and out as 0x00BBGGRR integers, the way the settings store them.
#include <QColor>
#include <QString>
#include <QToolButton>
#include <functional>
#include <optional>

namespace pictaro::gui {

// 0x00BBGGRR <-> QColor.
QColor ColorFromRgbInt(int bgr);
int RgbIntFromColor(const QColor& c);

class TColorPickerButton final : public QToolButton {
  Q_OBJECT

 public:
  // With a non-empty `defaultCaption` the drop-down offers that entry first.
  explicit TColorPickerButton(const QString& defaultCaption = {}, QWidget* parent = nullptr);

  QColor Color() const { return color_; }
  int ColorValue() const { return RgbIntFromColor(color_); }
  void SetColor(const QColor& c);
  QString Caption() const { return caption_; }
  void SetCaption(const QString& caption);
  QString DefaultCaption() const { return defaultCaption_; }

  // What a choice in the drop-down does, also for tests and scripts: the
  // colour is taken and Change is emitted; the default entry emits
  // DefaultSelect only (its receiver decides what "None" looks like).
  void PickColor(const QColor& c);
  void PickDefault();

  // Asks for a colour in the "More Colors..." entry; null takes QColorDialog.
  std::function<std::optional<QColor>(QWidget*, const QColor&)> ChooseMoreColor;

 signals:
  void Change();
  void DefaultSelect();

 private:
  void BuildMenu();
  void MoreColors();
  void Redraw();

  QColor color_ = Qt::black;
  QString caption_;
  QString defaultCaption_;
};

}  // namespace pictaro::gui
