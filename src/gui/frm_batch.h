#pragma once
// The main window: the five-step conversion wizard. The wizard's state and
// rules live in its model (TBatchWizardModel); the window shows the model on
// its pages and reports the user's actions, the file list and the run to it.
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <atomic>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/batch/batch_run.h"
#include "core/batch/batch_wizard_model.h"
#include "core/settings/presets.h"
#include "gui/batch_worker.h"
#include "gui/open_with_list.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace pictaro {
class DocumentOpener;
class Prompter;
}  // namespace pictaro

namespace pictaro::gui {

class FileFinderDialogForm;
class TConfirmPage;
class TDialogs;
class TFileListView;
class TProcessPage;
class TRenamePage;
class TSelectFilesPage;
class TSizePage;

// What the window uses to talk to the user and the desktop. Null members
// take the real thing (message boxes, file dialogs, the desktop's opener);
// tests put in scripted ones.
struct TWindowServices {
  Prompter* prompter = nullptr;
  TDialogs* dialogs = nullptr;
  DocumentOpener* opener = nullptr;
};

class TfrmBatch final : public QWidget {
  Q_OBJECT

 public:
  explicit TfrmBatch(const TWindowServices& services = {}, QWidget* parent = nullptr);
  ~TfrmBatch() override;

  // The wizard's state: the presets (the five records, the active slot,
  // LastDir and the settings file), the step, what is usable and why.
  TBatchWizardModel& Model() { return model_; }
  const TBatchWizardModel& Model() const { return model_; }
  TProfileSlot ActiveSlot() const { return model_.ActiveSlot(); }
  // The list of files to convert.
  TFileListView& FileList() const { return *lvFiles; }
  // Where the window's questions and messages go (the windows it opens use it too).
  Prompter& UserPrompter() const { return *prompter_; }
  // The content of step 1's "Selected Image Rotation" tab.
  QWidget& SelectedImageHost() const;
  // The log of the processing page (the image windows write theirs into it too).
  QPlainTextEdit& RunLog() const;
  bool RunInProgress() const;
  bool FolderSearchInProgress() const { return !finderDialog_.isNull(); }
  bool CancelRequested() const { return cancelRequested_; }
  // The files the last run produced.
  const std::vector<std::string>& ProducedFiles() const { return producedFiles_; }
  // The path of the single selected entry; empty otherwise.
  const QString& SelectedImagePath() const { return selectedImagePath_; }
  // Pictures the last folder search (or drop, or add) listed.
  int FilesAddedCount() const { return filesAddedCount_; }
  // The run the processing page starts (tests wrap it to observe the run).
  void SetBatchRunner(TBatchRunner runner) { batchRunner_ = std::move(runner); }
  TBatchOptions& BatchOptions() { return batchOptions_; }

  // ---- operations ----
  // A preset's run (step 4) or edit (step 2) button.
  void SelectPreset(TProfileSlot slot, int step);
  // Lists a picture unless it is no image file of ours, not a regular
  // file, or listed already.
  void AddFile(const std::string& path);
  void AddFiles(const std::vector<std::string>& paths);
  // Files and folders handed to the window (command line, a later start,
  // the file manager): files are listed, folders searched one after the
  // other as "Add Folder" does for a folder without its subfolders. During
  // a run they wait until it has ended.
  void OpenPaths(const std::vector<std::string>& paths);

 public slots:
  void btnNextClick();
  void btnBackClick();
  void btnFinishClick();
  void btnCancelClick();
  void btnChangeSettingsClick();
  void btnRestoreDefaultsClick();
  void btnFilesAddClick();
  void btnAddFolderClick();
  void btnFilesRemoveClick();
  void btnMoveUpClick();
  void btnMoveDownClick();
  void btnThumbnailClick();
  // Shows the gallery wizard for `files` (the ThumbnailWizardRequested hook).
  void ShowThumbnailWizard(const QStringList& files);
  void btnRenameDestClick();
  void chkTextWMClick();
  void btnWatermarkPropertiesClick();
  void btnPreviewFirstClick();
  void btnCancelProcessClick();
  // Tells the run to stop after the file(s) in work and shows that it is stopping.
  void StopRun();
  void btnOpenDestinationClick();
  void btnUploadFilesClick();
  void imgHelpClick();
  void cboOutputFormatChange();
  void txtRenameDestFolderChange();
  void pumFilesPopup();
  void miOpenWithListPopup();
  void lvFilesDblClick();

 signals:
  // Hooks for the windows built on this one.
  void SelectedImageChanged(const QString& path);  // empty: no single entry selected
  void FullSizePreviewRequested(const QString& path);  // a double click on a list entry
  void ThumbnailWizardRequested(const QStringList& files);
  void WatermarkPropertiesRequested();
  void PreviewFirstImageRequested();
  // `treeRoot`: a folder whose subfolders the upload keeps (a gallery's).
  void UploadRequested(const QStringList& files, const QString& treeRoot = QString());
  // Progress of the window's own long work.
  void FolderSearchFinished(bool aborted);
  void BatchRunFinished(int end);  // a TBatchEnd

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildWindow();
  void BuildStepHost();
  void BuildBottomHost();
  void ConnectControls();
  void ConnectRun();
  void SetHints();
  void FormShow();
  void FormCloseQuery();
  // Shows the model's step: its page, loaded from the active preset, and
  // the controls as the model has them.
  void ShowStep();
  // Copies the model's button states to the bottom row and the processing page.
  void ShowButtons();
  void ShowPresetHints();
  void UpdatePresetButtons();
  bool AskBatchName();
  void LoadSizePage();
  void SaveSizePage();
  void LoadRenamePage();
  void SaveRenamePage();
  // Stores the page on show (2 or 3) into the active preset.
  void SaveShownPage();
  void UpdateRenameControls();
  void UpdateSelectionControls();
  void MoveEntryUp();
  void MoveEntryDown();
  void AfterListChange();
  void StartRun();
  void RunFinished(const TBatchResult& result);
  void FolderSearchDone(int dialogResult);
  void StartFolderSearch(const std::string& folder, bool recurse);
  void SearchNextFolder();
  void OpenWithProgram(std::size_t index);

  TBatchWizardModel model_;
  std::string formInfoPath_;
  std::atomic<bool> cancelRequested_{false};
  QString selectedImagePath_;
  std::vector<std::string> producedFiles_;
  int filesAddedCount_ = 0;
  TBatchRunner batchRunner_;
  TBatchOptions batchOptions_;

  std::unique_ptr<Prompter> ownPrompter_;
  std::unique_ptr<TDialogs> ownDialogs_;
  std::unique_ptr<DocumentOpener> ownOpener_;
  Prompter* prompter_;
  TDialogs* dialogs_;
  DocumentOpener* opener_;
  TBatchWorker* worker_;
  QPointer<FileFinderDialogForm> finderDialog_;
  TOpenWithList openWith_;
  bool shown_ = false;
  bool closeAfterRun_ = false;
  std::deque<std::string> pendingFolders_;  // handed folders not yet searched
  std::vector<std::string> heldPaths_;      // handed during a run

  // ---- controls ----
  QWidget* pnlStepHost;
  QLabel* lblStepName;
  QLabel* imgHelp;
  QLabel* lblHelp;
  QWidget* pnlBottomHost;
  QPushButton* btnRestoreDefaults;
  QPushButton* btnBack;
  QPushButton* btnNext;
  QPushButton* btnFinish;
  QPushButton* btnCancel;
  QPushButton* btnChangeSettings;
  TSelectFilesPage* pnlSelectFiles;
  TSizePage* pnlSize;
  TRenamePage* pnlRename;
  TConfirmPage* pnlConfirm;
  TProcessPage* pnlProcess;
  TFileListView* lvFiles;
};

}  // namespace pictaro::gui
