#pragma once
// Makes the pictures of a gallery ahead of time on worker threads, in the
// order of the images, each worker with its own image component. The
// generation takes the results in order, so pages, names and the list of
// produced files are exactly those of a one-by-one run. Workers stay within
// a window of the images taken (bounded disk and memory) and start nothing
// new once the stop flag is set.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "core/batch/memory_budget.h"
#include "core/gallery/gallery_images.h"

namespace pictaro {

class TGalleryPool {
 public:
  // The pictures in hand stay within `memoryBudget` bytes of estimated
  // working memory; they are admitted in the order of the images.
  TGalleryPool(const std::vector<TGalleryImageJob>& jobs, const GallerySettings& s, const TGalleryImageMaker& maker,
               int workers, std::uint64_t memoryBudget, const std::atomic<bool>& stop);
  ~TGalleryPool();  // waits for the workers

  // Blocks until image i is made; false when it was not made because of a stop.
  bool Wait(int i, TGalleryImageResult* result);
  // Image i has been taken: later images may start.
  void Taken(int i);

 private:
  void Worker();

  const std::vector<TGalleryImageJob>& jobs_;
  const GallerySettings& s_;
  const TGalleryImageMaker& maker_;
  const std::atomic<bool>& stop_;
  TMemoryGate gate_;
  std::vector<TGalleryImageResult> results_;
  std::vector<char> done_;  // 0 waiting, 1 made, 2 not made
  std::mutex mutex_;
  std::condition_variable changed_;
  int next_ = 0;
  int taken_ = 0;
  int window_;
  bool quit_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace pictaro
