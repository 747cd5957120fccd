#pragma once
// Wizard page 2 (`pnlSize`): output format and JPEG quality, the box images
// are fitted into, and the colour depth. Copies its values to and from one
// preset record and keeps the enabling rules of its controls, which are its
// own: the window knows the page by Load, Save and its signal.
#include <QWidget>

#include "core/settings/img_settings.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;
class QSlider;
class QSpinBox;
class QTabWidget;

namespace pictaro::gui {

class TSizePage final : public QWidget {
  Q_OBJECT

 public:
  explicit TSizePage(QWidget* parent = nullptr);

  // Loads every control from the record, the quality and the custom box
  // included whatever the format and size choice, so that storing the page
  // never carries another preset's values into this one. For WebP output
  // the quality slider shows and sets WebpQuality, for AVIF AvifQuality.
  void Load(const TImgSettings& s);
  void Save(TImgSettings& s) const;
  // The chosen output format.
  TImgFormat OutputFormat() const;

 signals:
  void OutputFormatChanged(pictaro::TImgFormat format);

 private:
  // Enables the controls as the size page's rules say for the values shown.
  void UpdateControls();
  void tbQualityChange();

  QComboBox* cboOutputFormat;
  QLabel* lblQuality1;
  QSlider* tbQuality;
  QLabel* lblQuality3;
  QTabWidget* tabSize;
  QRadioButton* rbSmall;
  QRadioButton* rbMedium;
  QRadioButton* rbLarge;
  QRadioButton* rbHandheld;
  QRadioButton* rbCustom;
  QRadioButton* rbDoNotResize;
  QLabel* lblW;
  QLabel* lblH;
  QSpinBox* spinWidth;
  QSpinBox* spinHeight;
  QCheckBox* chkAspect;
  QCheckBox* chkOnlySmaller;
  QLabel* lblImgFilter;
  QComboBox* cboImgFilter;  // ImgFilter: the resampling filter of the run
  QCheckBox* chkColorDepth;
  QRadioButton* optColor24bit;
  QRadioButton* optColor8bit;
  QRadioButton* optColor4bit;
  QRadioButton* optColor1bitOrdered;
  QRadioButton* optColor1bitThreshold;
  QRadioButton* optColorCustom;
  QSpinBox* spinColor;
  QLabel* lblColors;
  // Tab "Camera Photos": ImgAutoRotate and KeepMetadata (strip all, keep
  // all, or keep all but the GPS position).
  QCheckBox* chkAutoRotate;
  QCheckBox* chkKeepMetadata;
  QCheckBox* chkRemoveGps;
  // ColorProfile: what embedded ICC profiles do (items by ColorProfileItems()).
  QLabel* lblColorProfile;
  QComboBox* cboColorProfile;
  QComboBox* cboFilter;  // never shown; the run resamples with cboImgFilter's choice
  QButtonGroup* grpSize;
  QButtonGroup* grpColor;
};

}  // namespace pictaro::gui
