#pragma once
// An observer that keeps the calls it receives, to be replayed later in the
// same order: workers of a parallel run record, the run replays in list order.
#include <chrono>
#include <string>
#include <vector>

#include "core/work_observer.h"

namespace pictaro {

class TRecordedEvents final : public TWorkObserver {
 public:
  void StepName(const std::string& text) override { Add(Kind::StepName, text); }
  void Status(const std::string& line) override { Add(Kind::Status, line); }
  void StatusLabel(const std::string& text) override { Add(Kind::StatusLabel, text); }
  void LogLine(const std::string& line) override { Add(Kind::LogLine, line); }
  void ClearLog() override { Add(Kind::ClearLog, {}); }
  void OverallGauge(int position, int maximum) override { Add(Kind::Overall, {}, position, maximum); }
  void FileGauge(int position) override { Add(Kind::File, {}, position); }

  // Each call again, in order, told with the time it was recorded.
  void ReplayTo(TWorkObserver& target) const;
  void Clear() { events_.clear(); }

 private:
  enum class Kind { StepName, Status, StatusLabel, LogLine, ClearLog, Overall, File };
  struct Event {
    Kind What;
    std::string Text;
    int A = 0;
    int B = 0;
    std::chrono::steady_clock::time_point When;
  };
  void Add(Kind k, const std::string& text, int a = 0, int b = 0) {
    events_.push_back({k, text, a, b, std::chrono::steady_clock::now()});
  }
  std::vector<Event> events_;
};

}  // namespace pictaro
