#pragma once
// Ctrl-C during long work: the first one sets the stop flag (the work ends
// after the file in hand, like "Cancel"); a second one removes the temporary
// files in hand and ends the program at once.
#include <atomic>

namespace pictaro::cli {

class TInterruptGuard {
 public:
  explicit TInterruptGuard(std::atomic<bool>& flag);
  ~TInterruptGuard();
  TInterruptGuard(const TInterruptGuard&) = delete;
  TInterruptGuard& operator=(const TInterruptGuard&) = delete;
};

}  // namespace pictaro::cli
