#pragma once
// How long work (the batch run, the gallery, uploads) reports progress. The
// window forwards each call to its UI thread in order; the command line
// prints them; tests record them. Every method has an empty default.
#include <chrono>
#include <string>

namespace pictaro {

class TWorkObserver {
 public:
  virtual ~TWorkObserver() = default;
  // The title strip ("Processing Files - 3 of 10").
  virtual void StepName(const std::string& /*text*/) {}
  // A status line: shown in the status label and appended to the log.
  virtual void Status(const std::string& /*line*/) {}
  // The status label only, without a log line.
  virtual void StatusLabel(const std::string& /*text*/) {}
  // A line appended to the log only.
  virtual void LogLine(const std::string& /*line*/) {}
  // Empties the log and the status label.
  virtual void ClearLog() {}
  virtual void OverallGauge(int /*position*/, int /*maximum*/) {}
  virtual void FileGauge(int /*position*/) {}  // 0..100
  // When the next call happened, if it happened earlier than it is made: the
  // calls a worker thread recorded while converting a file ahead, replayed
  // when the run takes the file. Calls without it happen as they are made.
  virtual void EventTime(std::chrono::steady_clock::time_point /*when*/) {}
};

}  // namespace pictaro
