#pragma once
// An observer for tests: every call as one text line, in order.
#include <string>
#include <vector>

#include "core/work_observer.h"

namespace pictaro::test {

class RecordingObserver : public TWorkObserver {
 public:
  std::vector<std::string> Calls;  // "step:..", "status:..", "label:..", "log:..", "clear", "overall:p/m", "file:p"
  std::vector<std::string> Log;    // the log as a user would read it (status lines and log lines)

  void StepName(const std::string& t) override { Calls.push_back("step:" + t); }
  void Status(const std::string& t) override {
    Calls.push_back("status:" + t);
    Log.push_back(t);
  }
  void StatusLabel(const std::string& t) override { Calls.push_back("label:" + t); }
  void LogLine(const std::string& t) override {
    Calls.push_back("log:" + t);
    Log.push_back(t);
  }
  void ClearLog() override {
    Calls.push_back("clear");
    Log.clear();
  }
  void OverallGauge(int p, int m) override { Calls.push_back("overall:" + std::to_string(p) + "/" + std::to_string(m)); }
  void FileGauge(int p) override { Calls.push_back("file:" + std::to_string(p)); }

  bool LogHas(const std::string& line) const {
    for (const auto& l : Log)
      if (l == line) return true;
    return false;
  }
};

}  // namespace pictaro::test
