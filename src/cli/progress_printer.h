#pragma once
// Shows the progress of long work on the command line: a one-line bar on a
// terminal (file n of N, rate, time left), the log lines otherwise, nothing
// but failures with --quiet. Failure lines ("  Failed: ...") always reach
// stderr.
#include <chrono>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "core/work_observer.h"

namespace pictaro::cli {

class TProgressPrinter final : public TWorkObserver {
 public:
  enum class Mode { Bar, Lines, Quiet };
  TProgressPrinter(std::ostream& err, Mode mode, std::string command)
      : err_(err), mode_(mode), command_(std::move(command)) {}
  ~TProgressPrinter() override { Finish(); }

  void Status(const std::string& line) override { Line(line); }
  void LogLine(const std::string& line) override { Line(line); }
  void OverallGauge(int position, int maximum) override;
  // Ends the bar's line.
  void Finish();

 private:
  void Line(const std::string& line);
  void DrawBar();

  std::ostream& err_;
  Mode mode_;
  std::string command_;
  int position_ = 0;
  int maximum_ = 0;
  bool barShown_ = false;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// --verbose: a line as each file starts and one as it ends with the time it
// took, and between them every stage the work reports, each with its time
// from the file's start. The batch run tells a file's start by its step
// name ("Processing Files - 3 of 10"), the gallery by "Processing: FILE";
// the gauge's step tells its end. With parallel jobs a file is converted
// ahead on a worker thread and its stages are told when the run takes it,
// each with the time the worker reported it (EventTime): the times are
// the worker's, from its first stage to its last.
class TVerbosePrinter final : public TWorkObserver {
  using Clock = std::chrono::steady_clock;

 public:
  // `sources`: the run's files in list order.
  TVerbosePrinter(std::ostream& err, std::vector<std::string> sources) : err_(err), sources_(std::move(sources)) {}
  ~TVerbosePrinter() override { End(); }

  void StepName(const std::string& text) override;
  void Status(const std::string& line) override;
  void LogLine(const std::string& line) override { Line(line); }
  void OverallGauge(int position, int maximum) override;
  void FileGauge(int /*position*/) override { Told(); }
  void EventTime(Clock::time_point when) override { told_ = when; }
  // Ends the file in hand, if any.
  void End();

 private:
  void Start(int number, const std::string& source);
  void Line(const std::string& line);
  // The time of the call in hand: the worker's when it was told, else now.
  Clock::time_point Told();

  std::ostream& err_;
  std::vector<std::string> sources_;
  int inHand_ = 0;  // the number (from 1) of the file in hand, 0 between files
  int started_ = 0;
  Clock::time_point fileStart_;
  // Set while the calls of a file converted ahead are replayed: the time
  // of the next call, and whether the file's times are the worker's.
  std::optional<Clock::time_point> told_;
  bool workerTimes_ = false;
  Clock::time_point lastTold_;
};

}  // namespace pictaro::cli
