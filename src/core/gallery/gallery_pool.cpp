#include "core/gallery/gallery_pool.h"

#include <memory>

namespace pictaro {

TGalleryPool::TGalleryPool(const std::vector<TGalleryImageJob>& jobs, const GallerySettings& s,
                           const TGalleryImageMaker& maker, int workers, const std::atomic<bool>& stop)
    : jobs_(jobs), s_(s), maker_(maker), stop_(stop), results_(jobs.size()), done_(jobs.size(), 0),
      window_(2 * workers) {
  for (int i = 0; i < workers; ++i) threads_.emplace_back([this] { Worker(); });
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
  auto work = std::make_unique<TImageComponent>();
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return quit_ || next_ >= static_cast<int>(jobs_.size()) || next_ < taken_ + window_; });
    if (quit_ || next_ >= static_cast<int>(jobs_.size())) break;
    const auto i = static_cast<std::size_t>(next_++);
    if (stop_.load()) {
      done_[i] = 2;
    } else {
      lock.unlock();
      TGalleryImageResult r = maker_(jobs_[i], s_, *work);
      lock.lock();
      results_[i] = std::move(r);
      done_[i] = 1;
    }
    changed_.notify_all();
  }
}

bool TGalleryPool::Wait(int i, TGalleryImageResult* result) {
  std::unique_lock lock(mutex_);
  const auto k = static_cast<std::size_t>(i);
  changed_.wait(lock, [&] { return done_[k] != 0; });
  if (done_[k] != 1) return false;
  *result = std::move(results_[k]);
  return true;
}

void TGalleryPool::Taken(int i) {
  {
    std::lock_guard lock(mutex_);
    taken_ = i + 1;
  }
  changed_.notify_all();
}

}  // namespace pictaro
