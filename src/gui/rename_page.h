#pragma once
// Wizard page 3 (`pnlRename`): renaming template and suffix, file-name case,
// destination folder, what to do when the target exists, and the watermark
// switches. Copies its values to and from one preset record and keeps the
// enabling rules of its controls, which are its own: the window knows the
// page by Load, Save, the folder box and its signals.
#include <QWidget>

#include "core/settings/img_settings.h"

class QButtonGroup;
class QString;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace pictaro {
class Prompter;
}

namespace pictaro::gui {

class TRenamePage final : public QWidget {
  Q_OBJECT

 public:
  explicit TRenamePage(QWidget* parent = nullptr);

  void Load(const TImgSettings& s);
  // Everything but the watermark flags, which the check boxes store at once.
  void Save(TImgSettings& s) const;
  // The watermark flags as the check boxes have them.
  void SaveWatermarks(TImgSettings& s) const;
  // The output extension for a format index, lower- or upper-cased by the case choice.
  void ShowFileExt(TImgFormat format);
  // "Same Folder" is chosen (else "Specified Folder:").
  bool SameFolder() const;
  // The destination folder box as typed.
  QString DestFolder() const;
  void SetDestFolder(const QString& folder);
  // Fills the destination folder box while it is empty.
  void OfferDestFolder(const QString& folder);
  // Whether the page may be left forward: a specified folder is made
  // absolute and created (asking first, as EnsureFolder does), and the
  // renaming template must name a file inside it. When not, the box at
  // fault is focused and selected.
  bool CheckInput(Prompter& prompter);
  void FocusDestFolder();

 signals:
  // The renaming or folder choice or the template changed.
  void RenameChoiceChanged();
  void DestFolderChanged();
  void FileCaseChanged();
  // The user clicked one of the watermark check boxes.
  void WatermarkClicked();
  void ChooseDestFolderClicked();
  void WatermarkPropertiesClicked();

 private:
  // Enables the controls as the rename page's rules say for the values shown.
  void UpdateControls();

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
