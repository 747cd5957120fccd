#include "gui/gallery_worker.h"

#include "core/platform/shell.h"
#include "core/prompter.h"
#include "core/work_observer.h"
#include "gui/post_unless_quiet.h"
#include "gui/qt_text.h"

namespace pictaro::gui {
namespace {

// The generation runs with `Launch` off, so it never opens a document nor
// asks anything; these only satisfy its interface.
class NoPrompter final : public Prompter {
 public:
  void ShowMessage(const std::string&, const std::string&, PromptIcon) override {}
  bool AskYesNo(const std::string&, const std::string&, PromptIcon) override { return false; }
  std::optional<std::string> AskText(const std::string&, const std::string&, const std::string&, bool) override {
    return std::nullopt;
  }
};

class NoOpener final : public DocumentOpener {
 public:
  int Open(const std::string&, const std::string&, const std::string&) override { return kShellNoAssociation; }
};

}  // namespace

// Forwards each report to the UI thread; queued calls to one receiver keep
// their order.
class TGalleryWorker::Observer final : public TWorkObserver {
 public:
  explicit Observer(TGalleryWorker& w) : w_(w) {}
  void Status(const std::string& line) override {
    w_.Post([w = &w_, text = QLines(line)] { emit w->Status(text); });
  }
  void LogLine(const std::string& line) override {
    w_.Post([w = &w_, text = QLines(line)] { emit w->LogLine(text); });
  }
  void OverallGauge(int position, int maximum) override {
    w_.Post([w = &w_, position, maximum] { emit w->OverallGauge(position, maximum); });
  }

 private:
  TGalleryWorker& w_;
};

TGalleryWorker::TGalleryWorker(QObject* parent) : QObject(parent), observer_(std::make_unique<Observer>(*this)) {}

TGalleryWorker::~TGalleryWorker() { Shutdown(); }

void TGalleryWorker::Post(std::function<void()> fn) { PostUnlessQuiet(*this, quiet_, std::move(fn)); }

bool TGalleryWorker::Start(const std::vector<std::string>& inputFiles, const GallerySettings& settings,
                           std::atomic<bool>& stopRequested, const TGalleryOptions& options) {
  if (running_) return false;
  running_ = true;
  GallerySettings s = settings;
  s.Launch = false;
  thread_ = std::thread([this, inputFiles, s, &stopRequested, options] {
    NoPrompter prompter;
    NoOpener opener;
    TGalleryResult result;
    try {
      result = GenerateGallery(inputFiles, s, *observer_, stopRequested, opener, prompter, options);
    } catch (const std::exception& e) {
      // The generation reports its own failures per file; anything escaping
      // it still has to end the run in the window, with the reason shown.
      result.Failures.push_back(std::string("the generation stopped: ") + e.what());
      result.Stopped = true;
    }
    QMetaObject::invokeMethod(
        this, [this, result = std::move(result)]() mutable { Done(std::move(result)); }, Qt::QueuedConnection);
  });
  return true;
}

void TGalleryWorker::Done(TGalleryResult result) {
  if (thread_.joinable()) thread_.join();
  running_ = false;
  if (!quiet_) emit Finished(result);
}

void TGalleryWorker::Shutdown() {
  quiet_ = true;
  // The generation never waits on this thread, so joining cannot deadlock;
  // reports still queued for this object are dropped with it.
  if (thread_.joinable()) thread_.join();
  running_ = false;
}

}  // namespace pictaro::gui
