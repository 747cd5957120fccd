#pragma once
// The main window: the five-step conversion wizard and the owner of the
// presets, the file list and the results of the last run.
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <array>
#include <atomic>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "core/batch/batch_run.h"
#include "core/settings/presets.h"
#include "gui/batch_worker.h"
#include "gui/open_with_list.h"

class QLabel;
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

  // ---- state ----
  TPresets Presets;  // the five records, ActiveSlot, LastDir and the settings file
  std::string FormInfoPath;
  int CurrentStep = 1;
  std::array<std::string, 5> PresetHints;
  std::atomic<bool> CancelRequested{false};
  QString SelectedImagePath;
  std::vector<std::string> ProducedFiles;
  int FilesAddedCount = 0;
  // The run the processing page starts (tests wrap it to observe the run).
  TBatchRunner BatchRunner;
  TBatchOptions BatchOptions;

  int ActiveSlot() const { return Presets.ActiveSlot; }
  // Where the window's questions and messages go (the windows it opens use it too).
  Prompter& UserPrompter() const { return *prompter_; }
  bool RunInProgress() const;
  bool FolderSearchInProgress() const { return !finderDialog_.isNull(); }

  // ---- operations ----
  void ShowStep();
  void SelectPreset(int slot, int step);
  bool AskBatchName();
  void UpdatePresetButtons();
  void BuildPresetHints();
  void LoadSizePage();
  void SaveSizePage();
  void LoadRenamePage();
  void SaveRenamePage();
  void UpdateRenameControls();
  void UpdateSizeControls();
  void UpdateColorDepthControls();
  // Lists a picture unless it is no image file of ours, not a regular
  // file, or listed already.
  void AddFile(const std::string& path);
  void AddFiles(const std::vector<std::string>& paths);
  // Files and folders handed to the window (command line, a later start,
  // the file manager): files are listed, folders searched one after the
  // other as "Add Folder" does for a folder without its subfolders. During
  // a run they wait until it has ended.
  void OpenPaths(const std::vector<std::string>& paths);
  void UpdateSelectionControls();
  void MoveEntryUp();
  void MoveEntryDown();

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
  void AfterListChange();
  void StartRun();
  void RunFinished(const TBatchResult& result);
  void FolderSearchDone(int dialogResult);
  void StartFolderSearch(const std::string& folder, bool recurse);
  void SearchNextFolder();
  void OpenWithProgram(std::size_t index);
  TImgSettings* Active();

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
};

}  // namespace pictaro::gui
