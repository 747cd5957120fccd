#pragma once
// A batch run for window tests and screenshots that stops at a chosen point
// until the caller lets it go on, so the window can be looked at mid-run.
#include <semaphore>

#include "core/batch/batch_run.h"
#include "core/work_observer.h"
#include "gui/batch_worker.h"

namespace pictaro::test {

// Passes every report on to `inner`; when the overall gauge of a batch of
// more than one file reaches holdAt(total), waits until `gate` is released.
class THoldingObserver final : public TWorkObserver {
 public:
  using THoldAt = int (*)(int total);
  THoldingObserver(TWorkObserver& inner, std::binary_semaphore& gate, THoldAt holdAt)
      : inner_(inner), gate_(gate), holdAt_(holdAt) {}
  void StepName(const std::string& t) override { inner_.StepName(t); }
  void Status(const std::string& t) override { inner_.Status(t); }
  void StatusLabel(const std::string& t) override { inner_.StatusLabel(t); }
  void LogLine(const std::string& t) override { inner_.LogLine(t); }
  void ClearLog() override { inner_.ClearLog(); }
  void FileGauge(int p) override { inner_.FileGauge(p); }
  void OverallGauge(int p, int m) override {
    inner_.OverallGauge(p, m);
    if (m > 1 && p == holdAt_(m)) gate_.acquire();
  }

 private:
  TWorkObserver& inner_;
  std::binary_semaphore& gate_;
  THoldAt holdAt_;
};

inline int AfterTheFirstFile(int) { return 1; }
inline int Halfway(int total) { return total / 2; }

// The real batch run, reporting through a THoldingObserver.
inline gui::TBatchRunner HeldRun(std::binary_semaphore& gate, THoldingObserver::THoldAt holdAt) {
  return [&gate, holdAt](const TImgSettings& s, const std::vector<std::string>& src, TWorkObserver& obs, Prompter& p,
                         const std::atomic<bool>& cancel, const TBatchOptions& o) {
    THoldingObserver held(obs, gate, holdAt);
    return BatchRun(s, src, held, p, cancel, o);
  };
}

}  // namespace pictaro::test
