#pragma once
// The gallery wizard "Create HTML Thumbnail Table": step 1 page and image
// settings, step 2 output folder and page properties, step 3 the generation
// of thumbnails and pages on a worker thread, with its progress, "Stop",
// the first page and the hand-over of the produced files for publishing.
// The settings persist in thumbnail.dat, heading.dat and comment.dat.
// The step and the rules of the bottom row live in TGalleryWizardModel;
// each step is a page that owns its controls (TGalleryPagesPage,
// TGalleryOutputPage, TGalleryProcessingPage) and loads and stores the
// settings; the dialog binds the pages to the model and runs the generation.
#include <QDialog>
#include <QStringList>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/gallery/gallery_wizard_model.h"
#include "core/gallery/generate_gallery.h"
#include "core/settings/gallery_settings.h"
#include "gui/gallery_output_page.h"

class QPushButton;

namespace pictaro {
class DocumentOpener;
class Prompter;
}  // namespace pictaro

namespace pictaro::gui {

class TDialogs;
class TGalleryPagesPage;
class TGalleryProcessingPage;
class TGalleryWorker;

// What the wizard uses to talk to the user and the desktop. Null members
// take the real thing; tests put in scripted ones.
struct TGalleryWizardServices {
  Prompter* prompter = nullptr;
  TDialogs* dialogs = nullptr;
  DocumentOpener* opener = nullptr;
  // The font dialog: the chosen font, or nothing when cancelled.
  TGalleryFontChooser chooseFont;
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
  QWidget* BuildBottomButtons();
  void ConnectControls();
  void GenerateGallery();
  void GenerationDone(const TGalleryResult& result);

  std::unique_ptr<Prompter> ownPrompter_;
  std::unique_ptr<TDialogs> ownDialogs_;
  std::unique_ptr<DocumentOpener> ownOpener_;
  Prompter* prompter_;
  DocumentOpener* opener_;
  TGalleryFiles files_;
  std::string defaultOutputFolder_;
  // The settings as last read or written, for writing only what changed.
  std::optional<GallerySettings> storedSettings_;
  TGalleryWorker* worker_;
  std::optional<int> closeAfterRun_;  // the result to close with once the generation has ended
  bool launchAfterRun_ = false;     // the generation in work opens its first page when done
  TGalleryWizardModel model_;  // the step and the rules of the buttons
  std::vector<std::string> inputFiles_;
  std::atomic<bool> stopRequested_{false};
  std::vector<std::string> producedGalleryFiles_;
  std::string producedGalleryFolder_;
  TGalleryOptions galleryOptions_;

  TGalleryPagesPage* pnlStepOne;
  TGalleryOutputPage* pnlStepTwo;
  TGalleryProcessingPage* pnlProcessing;
  QPushButton* btnBack;
  QPushButton* btnNext;
  QPushButton* btnFinish;
  QPushButton* btnCancel;
  QPushButton* btnHelp;
};

}  // namespace pictaro::gui
