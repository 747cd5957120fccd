#pragma once
// The gallery wizard's "Table Properties" tab (step 1): the table's
// alignment, rows, columns, padding, border and its two colours, each of
// which may be "None". Copies its values to and from the gallery settings
// and enables its controls as the page style says.
#include <QWidget>

#include "core/settings/gallery_settings.h"

class QComboBox;
class QSpinBox;

namespace pictaro::gui {

class TColorPickerButton;

class TGalleryTableTab final : public QWidget {
  Q_OBJECT

 public:
  explicit TGalleryTableTab(QWidget* parent = nullptr);

  void Load(const GallerySettings& s);
  void Save(GallerySettings& s) const;
  // The alignment, padding, border and colours shape only Classic pages.
  void SetPageStyle(int pageStyle);

 private:
  // A table colour, or kColorNone: "None" on the button's own colour.
  void SetTableColor(TColorPickerButton* picker, int value);
  void cpbBorderColorChange();
  void cpbBackGroundChange();
  void cpbBorderColorDefaultSelect();
  void cpbBackGroundDefaultSelect();

  QComboBox* cboTblAlign;
  QSpinBox* spinRows;
  QSpinBox* spinCols;
  QSpinBox* spinPadding;
  QSpinBox* spinBorder;
  TColorPickerButton* cpbBorderColor;
  TColorPickerButton* cpbBackGround;
};

}  // namespace pictaro::gui
