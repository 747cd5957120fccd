/*
 * Runs conversions ahead of a sequential run on worker threads. Each worker takes the next file
 * marked for conversion and waits until it lies within a window of 2 × workers files past the last
 * committed one. It then enters the memory gate in ticket order, converts into a temporary file
 * beside the target and records the file's observer events. The run calls Wait(i) in list order,
 * decides the file's fate, then calls Committed(i), which drops any temporary file left over and
 * widens the window. One mutex guards the counters, stop_ and the results; one condition variable
 * wakes both the workers and the waiting run.
 */
#include "core/batch/speculative_pool.h"

#include <cstdio>

#include "base/flush_rule.h"
#include "base/temp_files.h"

#include "core/util/name_checks.h"

namespace pictaro {

std::string TemporaryTargetPath(const std::string& target, int index) {
  std::string folder = ExtractFilePath(target);
  std::string ext = ExtractFileExt(target);
  return folder + "." + TemporaryMark() + "-" + std::to_string(index) + ext;
}

TSpeculativePool::TSpeculativePool(const TImgSettings& settings, const std::vector<TFileJob>& jobs,
                                   std::vector<bool> convert, int workers, std::uint64_t memoryBudget,
                                   const std::atomic<bool>& cancel, TWorkObserver& stages, const TLimits& limits)
    : settings_(settings),
      jobs_(jobs),
      convert_(std::move(convert)),
      cancel_(cancel),
      stages_(stages),
      memoryBudget_(memoryBudget),
      limits_(limits),
      gate_(memoryBudget, cancel),
      results_(jobs.size()),
      window_(2 * workers) {
  // The workers' new files are made durable with the run's (base/flush_rule.h).
  for (int i = 0; i < workers; ++i) threads_.push_back(StartThreadOfThisRun([this] { Worker(); }));
}

TSpeculativePool::~TSpeculativePool() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  // Workers blocked in TakeNext's window wait see stop_ and leave; only after every join may the
  // results be touched without the lock.
  changed_.notify_all();
  for (auto& t : threads_) t.join();
  // Any temporary file the run never took is deleted and released from the process's list.
  for (auto& r : results_)
    if (!r.TempPath.empty()) {
      std::remove(r.TempPath.c_str());
      ReleaseTemporaryFile(r.TempPath);
    }
}

int TSpeculativePool::TakeNext(std::unique_lock<std::mutex>& lock) {
  const int n = static_cast<int>(jobs_.size());
  while (next_ < n && !convert_[static_cast<std::size_t>(next_)]) results_[static_cast<std::size_t>(next_++)].Done = true;
  if (next_ >= n) return -1;
  int i = next_++;
  // Stay within a window of the committed files (bounded disk and memory).
  changed_.wait(lock, [&] { return stop_ || cancel_.load() || i < committed_ + window_; });
  return i;
}

void TSpeculativePool::Worker() {
  auto ctx = std::make_unique<TConvertContext>();
  ctx->MemoryBudget = memoryBudget_;
  ctx->SetLimits(limits_);
  std::unique_lock lock(mutex_);
  for (;;) {
    int i = TakeNext(lock);
    if (i < 0 || stop_) break;
    // Tickets follow the order in which files were taken, which the memory gate uses to admit them
    // in list order.
    const int ticket = tickets_++;
    TResult& r = results_[static_cast<std::size_t>(i)];
    const TFileJob& job = jobs_[static_cast<std::size_t>(i)];
    lock.unlock();
    // A picture over the whole budget holds nothing: it fails before decoding.
    std::uint64_t need = EstimateWorkingMemory(job, settings_);
    if (need > memoryBudget_) need = 0;
    const bool admitted = gate_.Enter(ticket, need);
    // A file that the gate refuses, or that is reached after cancel, is still marked done, with
    // Ran left false.
    if (admitted && !cancel_.load()) {
      std::string temp = TemporaryTargetPath(job.Target, i);
      HoldTemporaryFile(temp);  // from before it exists, so an emergency exit never misses it
      stages_.FileStage(i, TFileStage::Start, job.Source);
      ctx->OnStage = [this, i, &job](TFileStage stage) {
        stages_.FileStage(i, stage, stage == TFileStage::Save ? job.Target : job.Source);
      };
      TCodecStatus error = ConvertOne(job, settings_, *ctx, r.Events, temp);
      // The callback captures this and job by reference, so it is cleared before the next file.
      ctx->OnStage = nullptr;
      stages_.FileStage(i, TFileStage::Finished, job.Source);
      lock.lock();
      r.Error = error;
      r.TempPath = temp;  // removed by the run or the destructor, whatever happened
      r.Ran = true;
      lock.unlock();
    }
    if (admitted) gate_.Leave(need);
    lock.lock();
    r.Done = true;
    changed_.notify_all();
  }
  changed_.notify_all();
}

TSpeculativePool::TResult& TSpeculativePool::Wait(int i) {
  std::unique_lock lock(mutex_);
  TResult& r = results_[static_cast<std::size_t>(i)];
  // The returned reference stays valid because results_ is sized once in the constructor and never
  // resized.
  changed_.wait(lock, [&] { return r.Done; });
  return r;
}

void TSpeculativePool::Committed(int i) {
  {
    std::lock_guard lock(mutex_);
    // Moving committed_ forward lets workers waiting on the window take later files.
    committed_ = i + 1;
    // A result the run did not rename (a failure, or a skip decided now) goes at once.
    TResult& r = results_[static_cast<std::size_t>(i)];
    if (r.Ran) {
      const std::string temp = TemporaryTargetPath(jobs_[static_cast<std::size_t>(i)].Target, i);
      if (!r.TempPath.empty()) std::remove(r.TempPath.c_str());
      r.TempPath.clear();
      // The hold is released under the same name the worker held, recomputed here because TempPath
      // may already be cleared.
      ReleaseTemporaryFile(temp);
    }
  }
  changed_.notify_all();
}

}  // namespace pictaro
