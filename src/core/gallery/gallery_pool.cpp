/*
 * Makes the pictures of a list of jobs on worker threads while the caller takes the results in
 * order. Workers claim indices in order from next_, but only while next_ stays below taken_ +
 * window_. Each worker enters the memory gate with its index and an estimate before making a
 * picture, then stores the result and marks done_ under mutex_. Wait blocks on the same condition
 * variable for one index, Taken moves the window on, and the destructor sets quit_ and joins every
 * worker.
 */
#include "core/gallery/gallery_pool.h"

#include <memory>

#include "base/flush_rule.h"

namespace pictaro {

TGalleryPool::TGalleryPool(const std::vector<TGalleryImageJob>& jobs, const GallerySettings& s,
                           const TGalleryImageMaker& maker, int workers, std::uint64_t memoryBudget,
                           const std::atomic<bool>& stop)
    : jobs_(jobs), s_(s), maker_(maker), stop_(stop), gate_(memoryBudget, stop), results_(jobs.size()),
      done_(jobs.size(), 0),
      window_(2 * workers) {
  // The workers' new files are made durable with the run's (base/flush_rule.h).
  for (int i = 0; i < workers; ++i) threads_.push_back(StartThreadOfThisRun([this] { Worker(); }));
}

TGalleryPool::~TGalleryPool() {
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  changed_.notify_all();
  for (auto& t : threads_) t.join();
}

void TGalleryPool::Worker() {
  // One image component per worker, reused for all its jobs.
  auto work = std::make_unique<TImageComponent>();
  std::unique_lock lock(mutex_);
  for (;;) {
    // With 2 workers the window is 4: while taken_ is 0, indices 0 to 3 may start and index 4
    // waits for Taken(0).
    changed_.wait(lock, [&] { return quit_ || next_ >= static_cast<int>(jobs_.size()) || next_ < taken_ + window_; });
    if (quit_ || next_ >= static_cast<int>(jobs_.size())) break;
    const auto i = static_cast<std::size_t>(next_++);
    lock.unlock();
    // Images are taken in order, so their index is their turn at the gate.
    const std::uint64_t need = stop_.load() ? 0 : EstimatePictureMemory(jobs_[i].Source);
    const bool admitted = gate_.Enter(static_cast<int>(i), need);
    // A stop after admission still marks the image not made, and gives its share back when it was
    // admitted.
    if (admitted && !stop_.load()) {
      TGalleryImageResult r = RunImageMaker(maker_, jobs_[i], s_, *work);
      // The picture's memory is freed before Leave returns its share to the gate.
      work->Bitmap().Clear();  // its memory is free for the next picture
      work->Alpha() = TAlphaMask{};
      gate_.Leave(need);
      lock.lock();
      results_[i] = std::move(r);
      done_[i] = 1;
    } else {
      if (admitted) gate_.Leave(need);
      lock.lock();
      done_[i] = 2;
    }
    changed_.notify_all();
  }
}

bool TGalleryPool::Wait(int i, TGalleryImageResult* result) {
  std::unique_lock lock(mutex_);
  const auto k = static_cast<std::size_t>(i);
  changed_.wait(lock, [&] { return done_[k] != 0; });
  // An image marked 2 (not made) leaves *result untouched.
  if (done_[k] != 1) return false;
  *result = std::move(results_[k]);
  return true;
}

void TGalleryPool::Taken(int i) {
  {
    std::lock_guard lock(mutex_);
    // Every index up to i now counts as taken.
    taken_ = i + 1;
  }
  changed_.notify_all();
}

}  // namespace pictaro
