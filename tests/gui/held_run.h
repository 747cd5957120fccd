#pragma once
// A batch run for window tests and screenshots that stops at a chosen point
// until the caller lets it go on, so the window can be looked at mid-run.
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QString>
#include <filesystem>
#include <functional>
#include <semaphore>
#include <string>
#include <vector>

#include "core/batch/batch_run.h"
#include "core/work_observer.h"
#include "gui/batch_worker.h"

namespace pictaro::test {

// Passes every report on to `inner`; when the overall gauge of a batch of
// more than one file reaches holdAt(total), waits until `gate` is released.
// A parallel run's workers call `onStage` (when given) after each step they
// report has been passed on, so a test can hold a file at its steps.
class THoldingObserver final : public TWorkObserver {
 public:
  using THoldAt = int (*)(int total);
  using TOnStage = std::function<void(int file, TFileStage stage)>;
  THoldingObserver(TWorkObserver& inner, std::binary_semaphore& gate, THoldAt holdAt, TOnStage onStage = {})
      : inner_(inner), gate_(gate), holdAt_(holdAt), onStage_(std::move(onStage)) {}
  void StepName(const std::string& t) override { inner_.StepName(t); }
  void Status(const std::string& t) override { inner_.Status(t); }
  void StatusLabel(const std::string& t) override { inner_.StatusLabel(t); }
  void LogLine(const std::string& t) override { inner_.LogLine(t); }
  void ClearLog() override { inner_.ClearLog(); }
  void FileGauge(int p) override { inner_.FileGauge(p); }
  void EventTime(std::chrono::steady_clock::time_point when) override { inner_.EventTime(when); }
  void FileStage(int file, TFileStage stage, const std::string& path) override {
    inner_.FileStage(file, stage, path);
    if (onStage_) onStage_(file, stage);
  }
  void OverallGauge(int p, int m) override {
    inner_.OverallGauge(p, m);
    if (m > 1 && p == holdAt_(m)) gate_.acquire();
  }

 private:
  TWorkObserver& inner_;
  std::binary_semaphore& gate_;
  THoldAt holdAt_;
  TOnStage onStage_;
};

inline int AfterTheFirstFile(int) { return 1; }
inline int Halfway(int total) { return total / 2; }

// The real batch run, reporting through a THoldingObserver.
inline gui::TBatchRunner HeldRun(std::binary_semaphore& gate, THoldingObserver::THoldAt holdAt,
                                 THoldingObserver::TOnStage onStage = {}) {
  return [&gate, holdAt, onStage](const TImgSettings& s, const std::vector<std::string>& src, TWorkObserver& obs,
                                  Prompter& p, const std::atomic<bool>& cancel, const TBatchOptions& o) {
    THoldingObserver held(obs, gate, holdAt, onStage);
    return BatchRun(s, src, held, p, cancel, o);
  };
}

// `count` small JPEG photos shot1.jpg, shot2.jpg, ... in `folder`.
inline std::vector<std::string> Photos(const std::string& folder, int count) {
  std::filesystem::create_directories(folder);
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) {
    QImage img(320, 240, QImage::Format_RGB32);
    img.fill(QColor(30 * i % 255, 140, 90));
    QPainter(&img).fillRect(0, 0, 160, 120, Qt::white);
    const std::string path = folder + "/shot" + std::to_string(i + 1) + ".jpg";
    if (!img.save(QString::fromStdString(path), "JPEG")) return {};
    out.push_back(path);
  }
  return out;
}

}  // namespace pictaro::test
