#pragma once
// The remote server window: connects with the server profile's settings
// when first shown, shows the remote folder (double click opens a folder),
// moves up a folder or creates one, and uploads the publish list into the
// folder shown, text files first, with progress, the FTP log and an abort.
// The connection runs on a worker thread (TFtpWorker). The window ends with
// Accepted when every file arrived, with Rejected on "Cancel".
#include <QDialog>
#include <string>
#include <vector>

#include "gui/ftp_worker.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace pictaro::gui {

class TfrmFTPConnect final : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmFTPConnect(Prompter& ask, QWidget* parent = nullptr);
  ~TfrmFTPConnect() override;

  // Splits the publish list and sets the connection from the profile (and
  // its firewall). False, after a message, when it cannot be used. Files
  // below one of `treeRoots` go into the same subfolders on the server.
  // With `skipUnchanged`, files the server holds with the same size and
  // modification time are left out of the upload.
  bool Prepare(const TProfile& profile, const std::vector<std::string>& publishList,
               const std::vector<std::string>& binaryExtensions, const std::vector<std::string>& treeRoots = {},
               bool skipUnchanged = false);

  const std::vector<std::string>& TextFiles() const { return worker_.Session().TextFiles(); }
  const std::vector<std::string>& BinaryFiles() const { return worker_.Session().BinaryFiles(); }
  const std::string& InitialFolder() const { return worker_.Session().InitialFolder(); }
  // The connection state as of the last finished operation; 4 is idle.
  int State() const { return worker_.State(); }
  // True while an operation of the connection waits or runs.
  bool Busy() const { return worker_.Busy(); }
  bool Uploading() const { return uploading_; }
  bool AbortPending() const { return abortPending_; }
  bool Activated() const { return activated_; }

 signals:
  // The first connection attempt has ended.
  void ConnectFinished(bool connected);
  // An upload has ended (completed, with failures, or aborted).
  void UploadFinished(const pictaro::TUploadReport& report);

 public slots:
  void btnPublishNowClick();
  void btnCancelClick();
  void btnUpOneFolderClick();
  void btnMakeFolderClick();
  void btnCloseClick();
  void lvRemoteDblClick(QTreeWidgetItem* item);
  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void BuildWindow();
  void ConnectWorker();
  void AddLogLine(const QString& line);
  void ShowItems(const std::vector<TRemoteItem>& items);
  // A file of the upload has arrived: its row (or that of the subfolder it
  // went into) shows in the folder view at once, not only after the upload.
  void ShowArrived(const QString& path, const QString& error);
  void PlaceRow(const QString& name, bool folder, qint64 size, const QString& date);
  void SetUploading(bool on);
  void ShowGauge();
  void UpdateControls();
  bool Idle() const;

  TFtpWorker worker_;
  std::vector<std::string> treeRoots_;
  bool activated_ = false;
  bool uploading_ = false;
  bool abortPending_ = false;
  int filesDone_ = 0, filesTotal_ = 0, filePercent_ = 0;

  QLabel* lblPath;
  QTabWidget* pcRemote;
  QPushButton* btnUpOneFolder;
  QPushButton* btnMakeFolder;
  QTreeWidget* lvRemote;
  QPlainTextEdit* memoLog;
  QLabel* lblProgress;
  QProgressBar* pbProgress;
  QPushButton* btnCancel;
  QPushButton* btnPublishNow;
  QPushButton* btnClose;
};

}  // namespace pictaro::gui
