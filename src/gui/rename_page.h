#pragma once
// Wizard page 3 (`pnlRename`): renaming template and suffix, file-name case,
// destination folder, what to do when the target exists, and the watermark
// switches. Copies its values to and from one preset record and keeps the
// enabling rules of its controls.
#include <QWidget>

#include "core/settings/img_settings.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace pictaro::gui {

class TRenamePage final : public QWidget {
  Q_OBJECT

 public:
  explicit TRenamePage(QWidget* parent = nullptr);

  void Load(const TImgSettings& s);
  // Everything but the watermark flags, which the check boxes store at once.
  void Save(TImgSettings& s) const;
  void UpdateRenameControls();
  // "Same Folder", or "Specified Folder:" with a folder text that is not blank.
  bool NextAllowed() const;
  // The output extension for a format index, lower- or upper-cased by the case choice.
  void ShowFileExt(int formatIndex);

  QTabWidget* tabRename;
  QRadioButton* optNoRename;
  QRadioButton* optRenameTemplate;
  QLineEdit* txtRenameTemplate;
  QLabel* lblPlus;
  QComboBox* cboSuffix;
  QLabel* lblFileExt;
  QComboBox* cboRenameFileCase;
  QRadioButton* optRenameSameFolder;
  QRadioButton* optRenameSpecFolder;
  QLineEdit* txtRenameDestFolder;
  QPushButton* btnRenameDest;
  QRadioButton* optFilesSkip;
  QRadioButton* optFilesOverwrite;
  QRadioButton* optFilesOverwriteOriginal;
  QRadioButton* optFilesKeepBoth;
  QCheckBox* chkTextWM;
  QCheckBox* chkImageWM;
  QPushButton* btnWatermarkProperties;
  QButtonGroup* grpOverwrite;
};

}  // namespace pictaro::gui
