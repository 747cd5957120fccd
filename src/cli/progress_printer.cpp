/*
 * Implements the two observers. TProgressPrinter stores the gauge's position and, in Bar mode,
 * redraws a single carriage-return line on stderr. A failure line first clears that bar, is
 * printed, and then the bar is redrawn, so the bar stays last. TVerbosePrinter tracks the file in
 * hand: Start closes the previous file, End prints its duration, and Told consumes a pending
 * EventTime so that the replayed stages of a file converted ahead are timed by the worker's clock.
 */
#include "cli/progress_printer.h"

#include <cstdio>
#include <ostream>
#include <utility>

namespace pictaro::cli {

void TProgressPrinter::Line(const std::string& line) {
  // Only lines beginning with that exact prefix count as failures. In Quiet mode every other line
  // is dropped.
  bool failure = line.rfind("  Failed: ", 0) == 0;
  if (mode_ == Mode::Lines) {
    err_ << line << "\n";
  } else if (failure) {
    if (barShown_) err_ << "\r\033[K";
    err_ << "pictaro " << command_ << ": " << line.substr(10) << "\n";
    if (barShown_) DrawBar();
  }
}

void TProgressPrinter::OverallGauge(int position, int maximum) {
  position_ = position;
  maximum_ = maximum;
  if (mode_ == Mode::Bar && maximum > 0) DrawBar();
}

void TProgressPrinter::DrawBar() {
  using namespace std::chrono;
  double seconds = duration<double>(steady_clock::now() - start_).count();
  double rate = seconds > 0 ? position_ / seconds : 0;
  // Time left is the remaining files divided by the rate. For example, 40 of 100 files after 20 s
  // gives 2 files/s and 30 s, shown as 0:30.
  int left = rate > 0 ? static_cast<int>((maximum_ - position_) / rate) : 0;
  constexpr int kWidth = 30;
  // Integer division: 40 of 100 fills 30*40/100 = 12 columns.
  int filled = maximum_ > 0 ? kWidth * position_ / maximum_ : 0;
  char text[160];
  std::snprintf(text, sizeof text, "\r[%-*s] %d/%d files  %.1f files/s  %d:%02d left\033[K", kWidth,
                std::string(static_cast<std::size_t>(filled), '#').c_str(), position_, maximum_, rate, left / 60,
                left % 60);
  err_ << text << std::flush;
  barShown_ = true;
}

void TVerbosePrinter::Start(int number, const std::string& source) {
  End();
  inHand_ = number;
  started_ = number;
  fileStart_ = Clock::now();
  workerTimes_ = false;
  err_ << "[" << number << "/" << sources_.size() << "] start " << source << "\n";
}

void TVerbosePrinter::End() {
  if (inHand_ == 0) return;
  // For a file converted ahead, the span runs from the worker's first reported time to its last,
  // not to now.
  const double seconds = std::chrono::duration<double>((workerTimes_ ? lastTold_ : Clock::now()) - fileStart_).count();
  char took[32];
  std::snprintf(took, sizeof took, "%.3f", seconds);
  err_ << "[" << inHand_ << "/" << sources_.size() << "] end after " << took << " s\n" << std::flush;
  inHand_ = 0;
}

void TVerbosePrinter::StepName(const std::string& text) {
  told_.reset();
  static const std::string kStep = "Processing Files - ";
  if (text.rfind(kStep, 0) != 0) return;
  int number = 0;
  // Only a positive number is accepted. A number past the end of the source list starts the file
  // with an empty name.
  if (std::sscanf(text.c_str() + kStep.size(), "%d of", &number) != 1 || number < 1) return;
  const auto at = static_cast<std::size_t>(number - 1);
  Start(number, at < sources_.size() ? sources_[at] : std::string());
}

void TVerbosePrinter::Status(const std::string& line) {
  static const std::string kGalleryStep = "Processing: ";
  if (line.rfind(kGalleryStep, 0) == 0) Start(started_ + 1, line.substr(kGalleryStep.size()));
  else Line(line);
}

void TVerbosePrinter::OverallGauge(int position, int /*maximum*/) {
  told_.reset();
  if (position > 0) End();
}

TVerbosePrinter::Clock::time_point TVerbosePrinter::Told() {
  // The pending time is used once; a later call without a new EventTime uses now.
  const std::optional<Clock::time_point> told = std::exchange(told_, std::nullopt);
  if (!told) return Clock::now();
  if (inHand_ != 0) {
    // A file made ahead: timed from the worker's first call to its last.
    if (!workerTimes_) fileStart_ = *told;
    workerTimes_ = true;
    lastTold_ = *told;
  }
  return *told;
}

void TVerbosePrinter::Line(const std::string& line) {
  const Clock::time_point when = Told();
  if (inHand_ == 0) {
    err_ << line << "\n";
    return;
  }
  const double seconds = std::chrono::duration<double>(when - fileStart_).count();
  char at[32];
  std::snprintf(at, sizeof at, "  +%.3f s  ", seconds);
  err_ << at << line << "\n";
}

void TProgressPrinter::Finish() {
  if (barShown_) err_ << "\n";
  barShown_ = false;
}

}  // namespace pictaro::cli
