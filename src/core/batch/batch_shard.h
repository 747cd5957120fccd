#pragma once
// One share of a batch run spread over several processes or machines: every
// share plans the whole list (so names and numbers are those of one run) and
// handles only the files whose position is Index modulo Count.
#include "core/batch/batch_run.h"

namespace pictaro {

struct TBatchShard {
  int Index = 0;  // 0 .. Count-1
  int Count = 1;
  bool Mine(std::size_t position) const {
    return Count <= 1 || static_cast<int>(position % static_cast<std::size_t>(Count)) == Index;
  }
};

// BatchRun for the files of `shard` only; the result lists those files.
TBatchResult BatchRun(const TImgSettings& settings, const std::vector<std::string>& sources, TWorkObserver& observer,
                      Prompter& prompter, const std::atomic<bool>& cancelRequested, const TBatchOptions& options,
                      const TBatchShard& shard);

}  // namespace pictaro
