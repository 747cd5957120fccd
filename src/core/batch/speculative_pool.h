#pragma once
// Converts the files of a run ahead of time on worker threads, each into a
// temporary file beside its target. The run then takes the results in list
// order and decides, as a sequential run would at that moment, whether each
// one replaces its target; so naming, overwrite decisions, log and
// ProducedFiles are exactly those of a sequential run.
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/batch/convert_one.h"
#include "core/batch/memory_budget.h"
#include "core/batch/recorded_events.h"

namespace pictaro {

class TSpeculativePool {
 public:
  struct TResult {
    TRecordedEvents Events;  // what a sequential run would have shown for this file
    TCodecStatus Error;      // success when the temporary file holds the converted image
    std::string TempPath;
    bool Done = false;
    bool Ran = false;
  };

  // `convert[i]` says whether file i is to be converted ahead (false: its
  // fate is already known). No file to be converted may have as its source
  // another file's target: the run refuses such files before it starts. The
  // pictures converted at the same time stay within `memoryBudget` bytes of
  // estimated working memory; they are admitted in list order. Each file a
  // worker converts is reported to `stages` as it goes (Start, its steps,
  // Finished; TWorkObserver::FileStage), from the worker's thread.
  TSpeculativePool(const TImgSettings& settings, const std::vector<TFileJob>& jobs, std::vector<bool> convert,
                   int workers, std::uint64_t memoryBudget, const std::atomic<bool>& cancel, TWorkObserver& stages,
                   const TLimits& limits = {});
  ~TSpeculativePool();  // stops the workers and removes temporary files nobody took

  // Blocks until file i is done and returns its result.
  TResult& Wait(int i);
  // File i is committed: its target is final.
  void Committed(int i);

 private:
  void Worker();
  int TakeNext(std::unique_lock<std::mutex>& lock);

  const TImgSettings& settings_;
  const std::vector<TFileJob>& jobs_;
  std::vector<bool> convert_;
  const std::atomic<bool>& cancel_;
  TWorkObserver& stages_;
  const std::uint64_t memoryBudget_;
  const TLimits limits_;
  TMemoryGate gate_;
  std::vector<TResult> results_;
  std::mutex mutex_;
  std::condition_variable changed_;
  int next_ = 0;
  int tickets_ = 0;  // files taken so far: their turn at the memory gate
  int committed_ = 0;  // files 0 .. committed_-1 are committed
  int window_;
  bool stop_ = false;
  std::vector<std::thread> threads_;
};

// A hidden name in the target's folder with this process's mark
// (base/temp_files.h) that keeps the target's extension.
std::string TemporaryTargetPath(const std::string& target, int index);

}  // namespace pictaro
