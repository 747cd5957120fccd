#include "gui/batch_worker.h"

#include <QEventLoop>

#include "core/prompter.h"
#include "core/work_observer.h"
#include "gui/post_unless_quiet.h"
#include "gui/qt_text.h"

namespace pictaro::gui {

// Forwards each report to the UI thread. Queued calls to one receiver are
// delivered in the order they were posted, so the log keeps the run's order.
class TBatchWorker::Observer final : public TWorkObserver {
 public:
  explicit Observer(TBatchWorker& w) : w_(w) {}
  void StepName(const std::string& text) override { Emit(&TBatchWorker::StepName, QLines(text)); }
  void Status(const std::string& line) override { Emit(&TBatchWorker::Status, QLines(line)); }
  void StatusLabel(const std::string& text) override { Emit(&TBatchWorker::StatusLabel, QLines(text)); }
  void LogLine(const std::string& line) override { Emit(&TBatchWorker::LogLine, QLines(line)); }
  void ClearLog() override {
    w_.Post([w = &w_] { emit w->ClearLog(); });
  }
  void OverallGauge(int position, int maximum) override {
    w_.Post([w = &w_, position, maximum] { emit w->OverallGauge(position, maximum); });
  }
  void FileGauge(int position) override {
    w_.Post([w = &w_, position] { emit w->FileGauge(position); });
  }
  // Called by the run's workers too: posting is thread-safe, and the reports
  // of every thread reach the UI thread in the order they were posted.
  void FileStage(int file, TFileStage stage, const std::string& path) override {
    w_.Post([w = &w_, file, stage, path = QPath(path)] { emit w->FileStage(file, stage, path); });
  }

 private:
  void Emit(void (TBatchWorker::*signal)(const QString&), QString text) {
    w_.Post([w = &w_, signal, text = std::move(text)] { emit(w->*signal)(text); });
  }
  TBatchWorker& w_;
};

// The window's prompter, telling the window (on the UI thread) while one of
// the run's boxes is up.
class TBatchWorker::AskingPrompter final : public Prompter {
 public:
  AskingPrompter(TBatchWorker& w, Prompter& ui) : w_(w), ui_(ui) {}
  void ShowMessage(const std::string& caption, const std::string& text, PromptIcon icon) override {
    During([&] { ui_.ShowMessage(caption, text, icon); });
  }
  bool AskYesNo(const std::string& caption, const std::string& text, PromptIcon icon) override {
    bool answer = false;
    During([&] { answer = ui_.AskYesNo(caption, text, icon); });
    return answer;
  }
  PromptAnswer AskYesNoCancel(const std::string& caption, const std::string& text, PromptIcon icon) override {
    PromptAnswer answer = PromptAnswer::Cancel;
    During([&] { answer = ui_.AskYesNoCancel(caption, text, icon); });
    return answer;
  }
  std::optional<std::string> AskText(const std::string& caption, const std::string& prompt,
                                     const std::string& initial, bool secret) override {
    std::optional<std::string> answer;
    During([&] { answer = ui_.AskText(caption, prompt, initial, secret); });
    return answer;
  }

 private:
  template <typename F>
  void During(F&& ask) {
    emit w_.Asking(true);
    ask();
    emit w_.Asking(false);
  }
  TBatchWorker& w_;
  Prompter& ui_;
};

TBatchWorker::TBatchWorker(Prompter& uiPrompter, QObject* parent)
    : QObject(parent),
      observer_(std::make_unique<Observer>(*this)),
      asking_(std::make_unique<AskingPrompter>(*this, uiPrompter)),
      prompter_(std::make_unique<TUiThreadPrompter>(*this, *asking_, quiet_)) {}

TBatchWorker::~TBatchWorker() { Shutdown(); }

void TBatchWorker::Post(std::function<void()> fn) { PostUnlessQuiet(*this, quiet_, std::move(fn)); }

bool TBatchWorker::Start(const TBatchRunner& runner, const TImgSettings& settings,
                         const std::vector<std::string>& sources, const std::atomic<bool>& cancelRequested,
                         const TBatchOptions& options) {
  if (running_) return false;
  running_ = true;
  thread_ = std::thread([this, runner, settings, sources, &cancelRequested, options] {
    TBatchResult result;
    try {
      result = runner(settings, sources, *observer_, *prompter_, cancelRequested, options);
    } catch (const std::exception& e) {
      // The run reports per-file failures itself; anything escaping it still
      // has to end the run in the window, with the reason in the log.
      observer_->LogLine(std::string("Processing stopped: ") + e.what());
      result.End = TBatchEnd::Cancelled;
    }
    QMetaObject::invokeMethod(
        this, [this, result = std::move(result)]() mutable { Done(std::move(result)); }, Qt::QueuedConnection);
  });
  return true;
}

void TBatchWorker::Done(TBatchResult result) {
  if (thread_.joinable()) thread_.join();
  running_ = false;
  if (!quiet_) emit Finished(result);
}

void TBatchWorker::Shutdown() {
  quiet_ = true;
  if (!thread_.joinable()) return;
  // The run's last report (and any question it is waiting on) needs the
  // event loop; let it flow until the run has ended.
  QEventLoop loop;
  while (running_) loop.processEvents(QEventLoop::WaitForMoreEvents);
  if (thread_.joinable()) thread_.join();
}

}  // namespace pictaro::gui
