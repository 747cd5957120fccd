#pragma once
// Runs the gallery generation on a worker thread. Its progress reaches the
// UI thread as signals, in the order the generation made it; the end
// arrives as Finished. The generation itself never asks anything and never
// opens the browser here: the window does that on its own thread afterwards.
#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/gallery/generate_gallery.h"

namespace pictaro::gui {

class TGalleryWorker final : public QObject {
  Q_OBJECT

 public:
  explicit TGalleryWorker(QObject* parent = nullptr);
  ~TGalleryWorker() override;

  bool Running() const { return running_; }
  // Starts a generation on copies of the list and the settings (with
  // `Launch` off). False when one is in progress already.
  bool Start(const std::vector<std::string>& inputFiles, const GallerySettings& settings,
             std::atomic<bool>& stopRequested, const TGalleryOptions& options);
  // For closing with a generation in progress: the caller has set the stop
  // flag; waits for the thread to end. No signal is emitted afterwards.
  void Shutdown();

 signals:
  void Status(const QString& line);
  void LogLine(const QString& line);
  void OverallGauge(int position, int maximum);
  void Finished(const pictaro::TGalleryResult& result);

 private:
  class Observer;
  friend class Observer;

  void Post(std::function<void()> fn);
  void Done(TGalleryResult result);

  std::thread thread_;
  bool running_ = false;
  std::atomic<bool> quiet_{false};
  std::unique_ptr<Observer> observer_;
};

}  // namespace pictaro::gui
