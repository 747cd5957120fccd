#pragma once
// The "Watermark Properties" dialog: edits the watermark fields of a preset
// and shows them, live, on the first listed image as the preset converts it,
// drawn by the very functions the batch run draws with.
#include <QDialog>
#include <QFont>
#include <QColor>
#include <QString>
#include <functional>
#include <optional>

#include "core/batch/convert_one.h"
#include "core/settings/img_settings.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QToolButton;

namespace pictaro {
class Prompter;
}

namespace pictaro::gui {

class TImageView;

class TfrmWatermark final : public QDialog {
  Q_OBJECT

 public:
  TfrmWatermark(QWidget* owner, Prompter& prompter);

  // The watermark fields of `s` go into the dialog (the other fields are
  // kept and handed back unchanged by Values).
  void SetValues(const TImgSettings& s);
  // The dialog's values: `SetValues`' record with the watermark fields as
  // the controls show them.
  TImgSettings Values() const;
  // The picture the watermarks are drawn on (the first image as converted,
  // without watermarks), or why there is none.
  void SetBackground(const TImageComponent& converted, const QString& error);
  // The preview as last drawn.
  const TWorkBitmap& PreviewBitmap() { return preview_.Work.Bitmap(); }

  // The choosers the dialog asks; tests put scripted ones in.
  std::function<std::optional<QFont>(QWidget*, const QFont&)> ChooseFont;
  std::function<std::optional<QColor>(QWidget*, const QColor&)> ChooseColor;
  std::function<std::optional<QString>(QWidget*, const QString& startFolder)> ChooseImage;

  QTabWidget* pcWatermark;
  QCheckBox* chkTextWM;
  QLabel* lblWMText;
  QLineEdit* editWatermarkText;
  QLabel* lblWMTextPos;
  QComboBox* cboTextPosition;
  QLabel* lblWMFont;
  QLineEdit* editFont;
  QPushButton* btnFont;
  QToolButton* cpbFontColor;
  QLabel* lblTextOpacity;
  QSpinBox* spinTextOpacity;
  QCheckBox* chkImageWM;
  QLabel* lblWMImage;
  QLineEdit* editWatermarkImage;
  QPushButton* btnBrowseFolder;
  QLabel* lblWMImagePos;
  QComboBox* cboImagePosition;
  QLabel* lblImageOpacity;
  QSpinBox* spinImageOpacity;
  TImageView* imgPreview;
  QPushButton* btnPreviewFirst;
  QPushButton* btnOk;
  QPushButton* btnCancel;

 public slots:
  void chkTextWMClick();
  void chkImageWMClick();
  void editWatermarkTextChange();
  void btnFontClick();
  void cpbFontColorClick();
  void btnBrowseFolderClick();
  void btnPreviewFirstClick();
  void btnOkClick();
  void btnCancelClick();
  void DrawPreview();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* BuildTextPane();
  QWidget* BuildImagePane();
  QWidget* BuildPreviewPane();
  void ConnectControls();
  void SetSampleFont(const QFont& font, const QColor& color);

  Prompter& prompter_;
  TImgSettings values_;
  QColor fontColor_;
  bool loading_ = true;  // no preview drawing until the dialog is filled
  TWorkBitmap background_;
  TAlphaMask backgroundAlpha_;
  QString backgroundError_;
  TConvertContext preview_;  // the drawing surface, the picture and the text renderer
};

}  // namespace pictaro::gui
