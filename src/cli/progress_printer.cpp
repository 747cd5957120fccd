#include "cli/progress_printer.h"

#include <cstdio>
#include <ostream>

namespace pictaro::cli {

void TProgressPrinter::Line(const std::string& line) {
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
  int left = rate > 0 ? static_cast<int>((maximum_ - position_) / rate) : 0;
  constexpr int kWidth = 30;
  int filled = maximum_ > 0 ? kWidth * position_ / maximum_ : 0;
  char text[160];
  std::snprintf(text, sizeof text, "\r[%-*s] %d/%d files  %.1f files/s  %d:%02d left\033[K", kWidth,
                std::string(static_cast<std::size_t>(filled), '#').c_str(), position_, maximum_, rate, left / 60,
                left % 60);
  err_ << text << std::flush;
  barShown_ = true;
}

void TProgressPrinter::Finish() {
  if (barShown_) err_ << "\n";
  barShown_ = false;
}

}  // namespace pictaro::cli
