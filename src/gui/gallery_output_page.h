#pragma once
// The gallery wizard's step 2 (`pnlStepTwo`): the output folder, whether
// the browser opens the gallery, and the page properties (colours, title,
// heading, comment, font and link style). Copies its values to and from the
// gallery settings, chooses the folder and the font itself, and enables the
// page properties as the page style chosen on step 1 says.
#include <QFont>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "core/settings/gallery_settings.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace pictaro::gui {

class TColorPickerButton;
class TDialogs;

// The font dialog: the chosen font, or nothing when cancelled.
using TGalleryFontChooser = std::function<std::optional<QFont>(QWidget*, const QFont&)>;

class TGalleryOutputPage final : public QWidget {
  Q_OBJECT

 public:
  // "..." asks `dialogs` for the folder; "Font..." asks `chooseFont`, or
  // the font dialog when it is null.
  TGalleryOutputPage(TDialogs& dialogs, TGalleryFontChooser chooseFont, QWidget* parent = nullptr);

  void Load(const GallerySettings& s);
  void Save(GallerySettings& s) const;
  // The colours, font and link style shape only Classic pages.
  void SetPageStyle(int pageStyle);
  // The output folder as typed.
  std::string OutputFolder() const;
  void FocusOutputFolder();

 private:
  void SetPageFont(const QFont& font);
  void btnBrowseFolderClick();
  void btnRestoreDefaultColorsClick();
  void btnPageFontClick();

  TDialogs& dialogs_;
  TGalleryFontChooser chooseFont_;
  QFont pageFont_;  // the font of the sample box, as chosen

  QLineEdit* txtOutputFolder;
  QPushButton* btnBrowseFolder;
  QCheckBox* chkLauchBrowser;
  TColorPickerButton* cpbPageBackground;
  TColorPickerButton* cpbText;
  TColorPickerButton* cpbLink;
  TColorPickerButton* cpbVisited;
  TColorPickerButton* cpbActive;
  QPushButton* btnRestoreDefaultColors;
  QLineEdit* editPageTitle;
  QPlainTextEdit* memoHeading;
  QPlainTextEdit* memoComment;
  QLineEdit* editPageFont;
  QPushButton* btnPageFont;
  QCheckBox* chkDontUnderline;
  QCheckBox* chkHover;
};

}  // namespace pictaro::gui
