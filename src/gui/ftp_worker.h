#pragma once
// Runs one publishing connection (TUploadSession) on a worker thread. The
// window asks for operations (connect, upload, folder commands); they run
// one after another on the worker, which is the only thread that touches
// the session once it has started. Every report reaches the UI thread as a
// signal, in the order it was made; questions are shown by the UI thread
// while the worker waits for the answer.
#include <QObject>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/publish/upload_session.h"
#include "gui/ui_thread_prompter.h"

namespace pictaro::gui {

class TFtpWorker final : public QObject {
  Q_OBJECT

 public:
  // `uiPrompter` answers the session's questions on the UI thread.
  explicit TFtpWorker(Prompter& uiPrompter, QObject* parent = nullptr);
  ~TFtpWorker() override;

  // Before the first operation, on the UI thread: sets the session up
  // (questions and messages go straight to the UI prompter).
  // Files below one of `treeRoots` keep their subfolder on the server.
  bool Prepare(const TProfile& profile, const std::vector<std::string>& publishList,
               const std::vector<std::string>& binaryExtensions, const std::vector<std::string>& treeRoots = {},
               bool skipUnchanged = false);
  // Read-only after Prepare.
  const TUploadSession& Session() const { return *session_; }

  void Connect();
  void UploadFilesHere();
  void UpOneFolder();
  void NewFolder();
  void OpenFolder(const QString& path);
  // "Cancel Upload": the running file is aborted and the sequence ends.
  void CancelUpload() { cancel_ = true; }

  // True while an operation is waiting or running.
  bool Busy() const { return pending_ > 0; }
  // The connection state as of the last finished operation.
  int State() const { return state_; }
  // Stops what runs, drops what waits and ends the thread; no signal is
  // sent afterwards. Waits (keeping events flowing) for the worker.
  void Shutdown();

 signals:
  void StatusLabel(const QString& text);
  void LogLine(const QString& line);
  void RemotePathLabel(const QString& text);
  void ViewChanged(const std::vector<pictaro::TRemoteItem>& items);
  void UploadingChanged(bool uploading);
  void OverallGauge(int position, int maximum);
  void FileGauge(int percent);
  void FileFinished(const QString& path, const QString& error);
  void Connected(bool ok);
  void UploadFinished(const pictaro::TUploadReport& report);
  // An operation has ended; State() and Busy() are up to date.
  void OperationDone();

 private:
  class Observer;
  friend class Observer;

  using Operation = std::function<void(TUploadSession&)>;
  void Run(Operation op);
  void ThreadMain();
  void RunOperations();
  void Post(std::function<void()> fn);

  std::unique_ptr<Observer> observer_;
  std::unique_ptr<TUiThreadPrompter> prompter_;
  std::unique_ptr<TUploadSession> session_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Operation> queue_;
  bool ending_ = false;  // guarded by mutex_
  int pending_ = 0;      // UI thread only
  int state_ = 0;        // UI thread only
  std::atomic<bool> quiet_{false};
  std::atomic<bool> stop_{false};
  std::atomic<bool> cancel_{false};
  std::atomic<bool> running_{false};  // the thread was started
  std::atomic<bool> finished_{false};
};

}  // namespace pictaro::gui
