#pragma once
// The gallery wizard's "Image Properties" tab (step 1): thumbnail width,
// alignment and format, the lines under each thumbnail, the link to the
// originals and their smaller copies. Copies its values to and from the
// gallery settings and enables its controls as the link checks and the page
// style say.
#include <QWidget>

#include "core/settings/gallery_settings.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;

namespace pictaro::gui {

class TGalleryImageTab final : public QWidget {
  Q_OBJECT

 public:
  explicit TGalleryImageTab(QWidget* parent = nullptr);

  void Load(const GallerySettings& s);
  void Save(GallerySettings& s) const;
  // Enables the controls of a page style: the image alignment shapes only
  // Classic pages, GIF pictures likewise (a chosen GIF shows as JPEG under
  // Modern); the photo data line only Modern ones.
  void SetPageStyle(int pageStyle);

 private:
  void chkLinkClick();
  void chkUseSmallerOriginalsClick();
  void UpdateLinkControls();

  QSpinBox* spinWidth;
  QComboBox* cboImageAlignment;
  QComboBox* cboImageFormat;
  QCheckBox* chkImageName;
  QCheckBox* chkImageSize;
  QCheckBox* chkImageDimensions;
  QCheckBox* chkShowPhotoData;
  QCheckBox* chkLink;
  QLabel* lblTarget;
  QComboBox* cboTarget;
  QCheckBox* chkLowercase;
  QCheckBox* chkUseSmallerOriginals;
  QLabel* lblOrgWidth;
  QSpinBox* spinOrgWidth;
  QLabel* lblOrgPixels;
};

}  // namespace pictaro::gui
