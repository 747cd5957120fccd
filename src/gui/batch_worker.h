#pragma once
// Runs the batch run on a worker thread. Every progress report reaches the
// UI thread as a signal, in the order the run made it; questions and
// messages of the run are shown by the UI thread while the run waits for the
// answer. Only one run at a time.
#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/batch/batch_run.h"
#include "core/work_observer.h"
#include "gui/ui_thread_prompter.h"

namespace pictaro {
class Prompter;
}

namespace pictaro::gui {

using TBatchRunner = std::function<TBatchResult(const TImgSettings&, const std::vector<std::string>&, TWorkObserver&,
                                                Prompter&, const std::atomic<bool>&, const TBatchOptions&)>;

class TBatchWorker final : public QObject {
  Q_OBJECT

 public:
  // `uiPrompter` answers the run's questions on the UI thread.
  TBatchWorker(Prompter& uiPrompter, QObject* parent = nullptr);
  ~TBatchWorker() override;

  bool Running() const { return running_; }
  // Starts a run on copies of the preset and the list. False when a run is
  // in progress already.
  bool Start(const TBatchRunner& runner, const TImgSettings& settings, const std::vector<std::string>& sources,
             const std::atomic<bool>& cancelRequested, const TBatchOptions& options);
  // For shutting down with a run in progress: no more signals or questions
  // reach the window; waits (keeping events flowing) until the run, told to
  // stop through its flag by the caller, has ended.
  void Shutdown();

 signals:
  void StepName(const QString& text);
  void Status(const QString& line);
  void StatusLabel(const QString& text);
  void LogLine(const QString& line);
  void ClearLog();
  void OverallGauge(int position, int maximum);
  void FileGauge(int position);
  // A file of a parallel run reached a step (TWorkObserver::FileStage).
  void FileStage(int file, pictaro::TFileStage stage, const QString& path);
  void Finished(const pictaro::TBatchResult& result);
  // On the UI thread: a message or question of the run is about to show
  // (true), or has been answered (false).
  void Asking(bool asking);

 private:
  class Observer;
  friend class Observer;

  void Post(std::function<void()> fn);
  void Done(TBatchResult result);

  std::thread thread_;
  bool running_ = false;
  std::atomic<bool> quiet_{false};
  class AskingPrompter;
  std::unique_ptr<Observer> observer_;
  std::unique_ptr<AskingPrompter> asking_;
  std::unique_ptr<TUiThreadPrompter> prompter_;
};

}  // namespace pictaro::gui
