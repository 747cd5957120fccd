/*
 * Builds a tool button whose drop-down offers an optional default entry, a grid of palette
 * swatches and "More Colors...". Each colour choice goes through PickColor, which stores the
 * colour without alpha, redraws the swatch icon and emits Change. The default entry only emits
 * DefaultSelect. Colours convert to and from 0x00BBGGRR integers here.
 */
#include "gui/color_picker_button.h"

#include <QAction>
#include <QColorDialog>
#include <QGridLayout>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QWidgetAction>

namespace pictaro::gui {
namespace {

// The drop-down's palette: eight columns of plain web colours.
constexpr unsigned kPalette[] = {
    0x000000, 0x993300, 0x333300, 0x003300, 0x003366, 0x000080, 0x333399, 0x333333,
    0x800000, 0xFF6600, 0x808000, 0x008000, 0x008080, 0x0000FF, 0x666699, 0x808080,
    0xFF0000, 0xFF9900, 0x99CC00, 0x339966, 0x33CCCC, 0x3366FF, 0x800080, 0x969696,
    0xFF00FF, 0xFFCC00, 0xFFFF00, 0x00FF00, 0x00FFFF, 0x00CCFF, 0x993366, 0xC0C0C0,
    0xFF99CC, 0xFFCC99, 0xFFFF99, 0xCCFFCC, 0xCCFFFF, 0x99CCFF, 0xCC99FF, 0xFFFFFF,
};
// The 40 palette entries fill five rows of eight.
constexpr int kPaletteColumns = 8;

QPixmap Swatch(const QColor& c, int w, int h) {
  QPixmap pm(w, h);
  pm.fill(c);
  QPainter p(&pm);
  p.setPen(QColor(100, 100, 100));
  // The grey border lies one pixel inside each edge, so it stays within the pixmap.
  p.drawRect(0, 0, w - 1, h - 1);
  return pm;
}

}  // namespace

// Red is the low byte: 0x0000FF gives pure red, and 0xFF0000 gives pure blue.
QColor ColorFromRgbInt(int bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

int RgbIntFromColor(const QColor& c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }

TColorPickerButton::TColorPickerButton(const QString& defaultCaption, QWidget* parent)
    : QToolButton(parent), defaultCaption_(defaultCaption) {
  setPopupMode(QToolButton::InstantPopup);
  setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  setIconSize(QSize(28, 14));
  setMinimumWidth(80);
  BuildMenu();
  Redraw();
}

void TColorPickerButton::BuildMenu() {
  auto* menu = new QMenu(this);
  if (!defaultCaption_.isEmpty()) {
    connect(menu->addAction(defaultCaption_), &QAction::triggered, this, &TColorPickerButton::PickDefault);
    menu->addSeparator();
  }
  auto* grid = new QWidget(menu);
  auto* layout = new QGridLayout(grid);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->setSpacing(2);
  int i = 0;
  for (unsigned rgb : kPalette) {
    // Palette entries are written as 0xRRGGBB, unlike the stored 0x00BBGGRR values, so fromRgb
    // reads them as they are.
    const QColor c = QColor::fromRgb(rgb);
    auto* cell = new QToolButton(grid);
    cell->setAutoRaise(true);
    cell->setIcon(Swatch(c, 14, 14));
    cell->setAccessibleName(c.name());
    connect(cell, &QToolButton::clicked, this, [this, menu, c] {
      // Each cell captures its own colour, and the menu closes before Change is emitted.
      menu->close();
      PickColor(c);
    });
    // Index 9 lands in row 1, column 1.
    layout->addWidget(cell, i / kPaletteColumns, i % kPaletteColumns);
    ++i;
  }
  auto* action = new QWidgetAction(menu);
  action->setDefaultWidget(grid);
  menu->addAction(action);
  menu->addSeparator();
  connect(menu->addAction(tr("More Colors...")), &QAction::triggered, this, &TColorPickerButton::MoreColors);
  setMenu(menu);
}

void TColorPickerButton::MoreColors() {
  std::optional<QColor> c;
  // A set ChooseMoreColor replaces the dialog. An empty answer, or an invalid dialog result after
  // a cancel, changes nothing and emits nothing.
  if (ChooseMoreColor) {
    c = ChooseMoreColor(this, color_);
  } else {
    QColor chosen = QColorDialog::getColor(color_, this);
    if (chosen.isValid()) c = chosen;
  }
  if (c) PickColor(*c);
}

void TColorPickerButton::SetColor(const QColor& c) {
  // Rebuilding from the components keeps only RGB, matching the stored 0x00BBGGRR form.
  color_ = QColor(c.red(), c.green(), c.blue());
  Redraw();
}

void TColorPickerButton::SetCaption(const QString& caption) {
  caption_ = caption;
  Redraw();
}

void TColorPickerButton::PickColor(const QColor& c) {
  SetColor(c);
  emit Change();
}

void TColorPickerButton::PickDefault() { emit DefaultSelect(); }

void TColorPickerButton::Redraw() {
  setIcon(Swatch(color_, iconSize().width(), iconSize().height()));
  setText(caption_);
  // Without a caption, the accessible name is the colour's "#rrggbb" name.
  setAccessibleName(caption_.isEmpty() ? color_.name() : caption_);
}

}  // namespace pictaro::gui
