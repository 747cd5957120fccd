#include "gui/ftp_worker.h"

#include <QEventLoop>

#include "core/prompter.h"
#include "gui/post_unless_quiet.h"
#include "gui/qt_text.h"

namespace pictaro::gui {

// Forwards each report to the UI thread. Queued calls to one receiver are
// delivered in the order they were posted.
class TFtpWorker::Observer final : public TRemoteServerObserver {
 public:
  explicit Observer(TFtpWorker& w) : w_(w) {}
  void Status(const std::string& line) override {
    StatusLabel(line);
    LogLine(line);
  }
  void StatusLabel(const std::string& text) override {
    w_.Post([w = &w_, t = QLines(text)] { emit w->StatusLabel(t); });
  }
  void LogLine(const std::string& line) override {
    w_.Post([w = &w_, t = QLines(line)] { emit w->LogLine(t); });
  }
  void OverallGauge(int position, int maximum) override {
    w_.Post([w = &w_, position, maximum] { emit w->OverallGauge(position, maximum); });
  }
  void FileGauge(int percent) override {
    w_.Post([w = &w_, percent] { emit w->FileGauge(percent); });
  }
  void RemotePathLabel(const std::string& text) override {
    w_.Post([w = &w_, t = Q(text)] { emit w->RemotePathLabel(t); });
  }
  void ViewChanged(const std::vector<TRemoteItem>& items) override {
    w_.Post([w = &w_, items] { emit w->ViewChanged(items); });
  }
  void UploadingChanged(bool uploading) override {
    w_.Post([w = &w_, uploading] { emit w->UploadingChanged(uploading); });
  }
  void FileFinished(const std::string& path, const std::string& error) override {
    w_.Post([w = &w_, p = QPath(path), e = QLines(error)] { emit w->FileFinished(p, e); });
  }

 private:
  TFtpWorker& w_;
};

TFtpWorker::TFtpWorker(Prompter& uiPrompter, QObject* parent)
    : QObject(parent),
      observer_(std::make_unique<Observer>(*this)),
      prompter_(std::make_unique<TUiThreadPrompter>(*this, uiPrompter, quiet_)),
      session_(std::make_unique<TUploadSession>(*observer_, *prompter_)) {
  // The failed files are part of the final report the window shows.
  session_->SetListFailedFiles(true);
}

TFtpWorker::~TFtpWorker() { Shutdown(); }

bool TFtpWorker::Prepare(const TProfile& profile, const std::vector<std::string>& publishList,
                         const std::vector<std::string>& binaryExtensions, const std::vector<std::string>& treeRoots,
                         bool skipUnchanged) {
  if (running_) return false;
  session_->SetTreeRoots(treeRoots);
  session_->SetSkipUnchanged(skipUnchanged);
  return session_->Prepare(profile, publishList, binaryExtensions);
}

void TFtpWorker::Post(std::function<void()> fn) { PostUnlessQuiet(*this, quiet_, std::move(fn)); }

void TFtpWorker::Run(Operation op) {
  if (quiet_) return;
  ++pending_;
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(op));
  }
  wake_.notify_one();
  if (!running_) {
    running_ = true;
    thread_ = std::thread([this] { ThreadMain(); });
  }
}

void TFtpWorker::ThreadMain() {
  RunOperations();
  finished_ = true;
  // Wakes Shutdown's wait.
  QMetaObject::invokeMethod(this, [] {}, Qt::QueuedConnection);
}

void TFtpWorker::RunOperations() {
  for (;;) {
    Operation op;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return ending_ || !queue_.empty(); });
      if (ending_) return;
      op = std::move(queue_.front());
      queue_.pop_front();
    }
    try {
      op(*session_);
    } catch (const std::exception& e) {
      // An operation that throws (a file system error while reading a local
      // file, say) ends itself; the connection and the window go on.
      observer_->LogLine(std::string("Error: ") + e.what());
    }
    int state = session_->Transfer().State();
    Post([this, state] {
      --pending_;
      state_ = state;
      emit OperationDone();
    });
  }
}

void TFtpWorker::Connect() {
  Run([this](TUploadSession& s) {
    bool ok = s.Connect(&stop_);
    Post([this, ok] { emit Connected(ok); });
  });
}

void TFtpWorker::UploadFilesHere() {
  cancel_ = false;
  Run([this](TUploadSession& s) {
    TUploadReport report = s.UploadFilesHere(cancel_);
    // The window stays open after an abort or failures: the view shows
    // what arrived.
    if (report.Started && !report.AllArrived() && s.Transfer().State() == fsIdle) {
      s.Transfer().RefreshView();
      s.Transfer().WaitUntilIdle(&stop_);
    }
    Post([this, report] { emit UploadFinished(report); });
  });
}

void TFtpWorker::UpOneFolder() {
  Run([](TUploadSession& s) { s.UpOneFolder(); });
}

void TFtpWorker::NewFolder() {
  Run([](TUploadSession& s) { s.NewFolder(); });
}

void TFtpWorker::OpenFolder(const QString& path) {
  Run([p = S(path)](TUploadSession& s) { s.OpenFolder(p); });
}

void TFtpWorker::Shutdown() {
  quiet_ = true;
  if (!thread_.joinable()) return;
  stop_ = true;
  cancel_ = true;
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
    queue_.clear();
  }
  wake_.notify_one();
  session_->Transfer().AbortTransfer();
  // A question the worker is waiting on needs the event loop; keep it
  // flowing until the worker has ended (its last act wakes the loop).
  QEventLoop loop;
  while (!finished_) loop.processEvents(QEventLoop::WaitForMoreEvents);
  thread_.join();
  // Nothing runs or waits any more; the reports that would say so were dropped.
  pending_ = 0;
}

}  // namespace pictaro::gui
