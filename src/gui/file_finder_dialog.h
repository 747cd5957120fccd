#pragma once
// The "Finding Files..." window: runs a folder search on a worker thread
// while the window stays responsive, hands the files found to the caller on
// the UI thread in batches small enough to keep the event loop moving, and
// stops at the next entry when "Cancel" is pressed.
#include <QDialog>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/search/file_finder.h"

class QLabel;
class QPushButton;
class QTimer;

namespace pictaro::gui {

class FileFinderDialogForm final : public QDialog {
  Q_OBJECT

 public:
  // Throws EFindFileError for an invalid mask or a missing folder.
  FileFinderDialogForm(QWidget* parent, const std::string& location, const std::string& filename, bool subfolders,
                       TFileAttributes attributes);
  ~FileFinderDialogForm() override;

  // Receives the full paths of found files, in search order, on the UI thread.
  std::function<void(const std::vector<std::string>&)> OnFound;
  bool Aborted() const { return aborted_; }
  QPushButton* btnCancel = nullptr;
  // "Cancel" (also Escape): stops the search at its next entry.
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Start();
  void Deliver();
  void StopWorker();

  QLabel* lblFolder_ = nullptr;
  QLabel* lblFile_ = nullptr;
  QTimer* timer_ = nullptr;
  FileFinder finder_;
  std::thread worker_;
  bool started_ = false;
  bool aborted_ = false;

  // Shared with the worker.
  std::mutex mutex_;
  std::condition_variable drained_;
  std::deque<std::string> pending_;
  std::string lastFolder_;
  std::string lastFile_;
  bool done_ = false;
};

}  // namespace pictaro::gui
