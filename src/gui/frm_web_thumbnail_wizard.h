#pragma once
// The gallery wizard "Create HTML Thumbnail Table": step 1 page and image
// settings, step 2 output folder and page properties, step 3 the generation
// of thumbnails and pages on a worker thread, with its progress, "Stop",
// the first page and the hand-over of the produced files for publishing.
// The settings persist in thumbnail.dat, heading.dat and comment.dat.
#include <QDialog>
#include <QFont>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/gallery/gallery_wizard_model.h"
#include "core/gallery/generate_gallery.h"
#include "core/settings/gallery_settings.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace pictaro {
class DocumentOpener;
class Prompter;
}  // namespace pictaro

namespace pictaro::gui {

class TColorPickerButton;
class TDialogs;
class TGalleryWorker;

// What the wizard uses to talk to the user and the desktop. Null members
// take the real thing; tests put in scripted ones.
struct TGalleryWizardServices {
  Prompter* prompter = nullptr;
  TDialogs* dialogs = nullptr;
  DocumentOpener* opener = nullptr;
  // The font dialog: the chosen font, or nothing when cancelled.
  std::function<std::optional<QFont>(QWidget*, const QFont&)> chooseFont;
};

class TfrmWebThumbnailWizard final : public QDialog {
  Q_OBJECT

 public:
  // `defaultOutputFolder` is the output folder when none is stored (the
  // main window's last image folder).
  explicit TfrmWebThumbnailWizard(const std::string& defaultOutputFolder, const TGalleryWizardServices& services = {},
                                  QWidget* parent = nullptr, const TGalleryFiles& files = DefaultGalleryFiles());
  ~TfrmWebThumbnailWizard() override;

  // ---- state ----
  // The step on show: 1 page and image settings, 2 folder and page
  // properties, 3 the generation.
  int CurrentStep() const { return model_.Step(); }
  // The pictures of the gallery, full paths in list order.
  const std::vector<std::string>& InputFiles() const { return inputFiles_; }
  void SetInputFiles(std::vector<std::string> files) { inputFiles_ = std::move(files); }
  // Whether a stop of the generation in work has been asked for.
  bool StopRequested() const { return stopRequested_.load(); }
  // The files of the last generation and its output folder: what "Upload
  // Files..." hands over.
  const std::vector<std::string>& ProducedGalleryFiles() const { return producedGalleryFiles_; }
  const std::string& ProducedGalleryFolder() const { return producedGalleryFolder_; }
  void SetProducedGallery(std::vector<std::string> files, std::string folder) {
    producedGalleryFiles_ = std::move(files);
    producedGalleryFolder_ = std::move(folder);
  }
  // How the generation runs: jobs, and the picture maker (tests put in their own).
  TGalleryOptions& GalleryOptions() { return galleryOptions_; }
  const TGalleryFiles& SettingsFiles() const { return files_; }
  bool GenerationInProgress() const;
  // The settings as the controls hold them.
  GallerySettings ControlSettings() const;

 public slots:
  void btnNextClick();
  void btnBackClick();
  void btnCancelClick();
  void btnFinishClick();
  void btnBrowseFolderClick();
  void chkLinkClick();
  void cboPageStyleChange();
  void chkUseSmallerOriginalsClick();
  void cpbBorderColorChange();
  void cpbBackGroundChange();
  void cpbBorderColorDefaultSelect();
  void cpbBackGroundDefaultSelect();
  void btnRestoreDefaultColorsClick();
  void btnPageFontClick();
  void btnHelpClick();
  void btnStopClick();
  void btnOpenPageClick();
  void btnUploadFilesClick();

 signals:
  // "Upload Files...": the files of the last generation, for publishing.
  // `treeRoot` is the gallery's folder when the gallery has subfolders:
  // the upload then keeps them.
  void UploadRequested(const QStringList& files, const QString& treeRoot = QString());
  // The generation started by step 3 has ended (also when stopped).
  void GenerationFinished(bool stopped);

 protected:
  // Every way of closing ends here: a generation in progress is stopped
  // first, then the settings are saved.
  void done(int result) override;

 private:
  void ShowGalleryStep();
  // The bottom row and "Stop" as the model says.
  void ShowButtons();
  void LoadGallerySettings();
  void SaveGallerySettings();
  // The controls from settings.
  void LoadControls(const GallerySettings& s);
  void UpdateLinkControls();
  // Enables the controls of the chosen page style: the table, alignment,
  // colour, font and link-style ones only make Classic pages, GIF pictures
  // likewise; the photo data line only Modern ones.
  void UpdateStyleControls();
  void BuildStepOne();
  QWidget* BuildImageTab();
  QWidget* BuildTableTab();
  void BuildStepTwo();
  void BuildProcessing();
  QWidget* BuildBottomButtons();
  void ConnectControls();
  void SetPageFont(const QFont& font);
  void SetTableColor(TColorPickerButton* picker, int value);
  void GenerateGallery();
  void GenerationDone(const TGalleryResult& result);

  std::unique_ptr<Prompter> ownPrompter_;
  std::unique_ptr<TDialogs> ownDialogs_;
  std::unique_ptr<DocumentOpener> ownOpener_;
  Prompter* prompter_;
  TDialogs* dialogs_;
  DocumentOpener* opener_;
  std::function<std::optional<QFont>(QWidget*, const QFont&)> chooseFont_;
  TGalleryFiles files_;
  std::string defaultOutputFolder_;
  // The settings as last read or written, for writing only what changed.
  std::optional<GallerySettings> storedSettings_;
  QFont pageFont_;  // the font of the sample box, as chosen
  TGalleryWorker* worker_;
  std::optional<int> closeAfterRun_;  // the result to close with once the generation has ended
  bool launchAfterRun_ = false;     // the generation in work opens its first page when done
  bool uploadEnabledBefore_ = false;  // "Upload Files..." before the generation in work
  TGalleryWizardModel model_;  // the step and the rules of the buttons
  std::vector<std::string> inputFiles_;
  std::atomic<bool> stopRequested_{false};
  std::vector<std::string> producedGalleryFiles_;
  std::string producedGalleryFolder_;
  TGalleryOptions galleryOptions_;

  // ---- controls ----
  QWidget* pnlStepOne;
  QComboBox* cboPageStyle;
  QLineEdit* editPagePrefix;
  QComboBox* cboExtension;
  QLineEdit* editWebsite;
  QTabWidget* tabStepOne;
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
  QComboBox* cboTblAlign;
  QSpinBox* spinRows;
  QSpinBox* spinCols;
  QSpinBox* spinPadding;
  QSpinBox* spinBorder;
  TColorPickerButton* cpbBorderColor;
  TColorPickerButton* cpbBackGround;

  QWidget* pnlStepTwo;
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

  QWidget* pnlProcessing;
  QLabel* lblProcStatus;
  QProgressBar* pbStatus;
  QPushButton* btnStop;
  QPushButton* btnOpenPage;
  QLabel* lblFirstPage;
  QLineEdit* editFirstPage;
  QPushButton* btnUploadFiles;

  QPushButton* btnBack;
  QPushButton* btnNext;
  QPushButton* btnFinish;
  QPushButton* btnCancel;
  QPushButton* btnHelp;
};

}  // namespace pictaro::gui
