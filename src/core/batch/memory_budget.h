#pragma once
// Working memory of a run. Each picture's need is estimated from its headers
// before it is decoded; a parallel run starts a picture only when its need
// fits beside those in hand, so large pictures run one at a time, and a
// picture that alone needs more than the budget fails with the reason.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

#include "core/batch/convert_one.h"

namespace pictaro {

// A quarter of the machine's physical memory.
std::uint64_t DefaultMemoryBudget();

// The most memory converting `job` with `s` takes, estimated from the
// headers of the source (and of the watermark picture): the mapped file, the
// reader's buffers, the working image and the copies that turning,
// resampling, colour reduction and the writer make. 0 when the source's
// headers cannot be read (its load then fails and says why).
std::uint64_t EstimateWorkingMemory(const TFileJob& job, const TImgSettings& s);

// The most memory loading the picture at `path` at full size and making
// small pictures of it takes (a gallery's thumbnail and smaller original):
// the mapped file, the reader's buffers, the working image and one copy for
// turning it upright. 0 when the headers cannot be read.
std::uint64_t EstimatePictureMemory(const std::string& path);

// "photo.png: needs about 1300 MB of working memory, more than the memory budget of 500 MB"
std::string OverBudgetReason(const std::string& source, std::uint64_t estimate, std::uint64_t budget);

// Admits the pictures of a parallel run one after the other, in the order of
// their tickets (0, 1, 2, ...), each when its bytes fit beside those of the
// pictures in hand.
class TMemoryGate {
 public:
  TMemoryGate(std::uint64_t budget, const std::atomic<bool>& cancel) : budget_(budget), cancel_(cancel) {}

  // Waits for `ticket`'s turn and room for `bytes` (a request larger than
  // the whole budget waits until nothing else is held). Every ticket is
  // passed here exactly once. False, holding nothing, when the run is
  // stopped while waiting.
  bool Enter(int ticket, std::uint64_t bytes);
  // Gives back what Enter granted.
  void Leave(std::uint64_t bytes);

 private:
  const std::uint64_t budget_;
  const std::atomic<bool>& cancel_;
  std::mutex mutex_;
  std::condition_variable changed_;
  int turn_ = 0;
  std::uint64_t used_ = 0;
};

}  // namespace pictaro
