#pragma once
// The gallery wizard's step 1 (`pnlStepOne`): the page style, the name and
// extension of the pages, the website address, and the tabs of image and
// table properties. Copies its values to and from the gallery settings and
// enables its controls (its tabs' included) as the chosen page style says;
// the window learns of a new style by PageStyleChanged.
#include <QWidget>

#include "core/settings/gallery_settings.h"

class QComboBox;
class QLineEdit;
class QTabWidget;

namespace pictaro::gui {

class TGalleryImageTab;
class TGalleryTableTab;

class TGalleryPagesPage final : public QWidget {
  Q_OBJECT

 public:
  explicit TGalleryPagesPage(QWidget* parent = nullptr);

  void Load(const GallerySettings& s);
  void Save(GallerySettings& s) const;
  // The chosen page style (an index into GalleryPageStyleItems()).
  int PageStyle() const;

 signals:
  void PageStyleChanged(int pageStyle);

 private:
  void cboPageStyleChange();
  // The website address shapes only Classic pages; the tabs follow their own rules.
  void UpdateStyleControls();

  QComboBox* cboPageStyle;
  QLineEdit* editPagePrefix;
  QComboBox* cboExtension;
  QLineEdit* editWebsite;
  QTabWidget* tabStepOne;
  TGalleryImageTab* imageTab_;
  TGalleryTableTab* tableTab_;
};

}  // namespace pictaro::gui
