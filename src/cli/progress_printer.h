#pragma once
// Shows the progress of long work on the command line: a one-line bar on a
// terminal (file n of N, rate, time left), the log lines otherwise, nothing
// but failures with --quiet. Failure lines ("  Failed: ...") always reach
// stderr.
#include <chrono>
#include <iosfwd>
#include <string>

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

}  // namespace pictaro::cli
