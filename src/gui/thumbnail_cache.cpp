#include "gui/thumbnail_cache.h"

#include <algorithm>

#include "gui/picture_preview.h"

namespace pictaro::gui {
namespace {

constexpr int kMemoryKiB = 256 * 1024;  // some 9,000 thumbnails of 96 x 72
constexpr std::size_t kMaxQueued = 400;

}  // namespace

TThumbnailCache::TThumbnailCache(QObject* parent) : QObject(parent), cache_(kMemoryKiB) {
  // Thumbnails must not take the processor from a conversion: two readers.
  pool_.setMaxThreadCount(std::max(1, std::min(2, QThread::idealThreadCount())));
}

TThumbnailCache::~TThumbnailCache() {
  // Reads not yet started are dropped; those in work finish (a reduced
  // JPEG read takes milliseconds) and their results go nowhere.
  queue_.clear();
  pool_.clear();
  pool_.waitForDone();
}

const QPixmap* TThumbnailCache::Find(const QString& path) {
  if (const QPixmap* p = cache_.object(path)) return p;
  if (failed_.contains(path) || asked_.contains(path)) return nullptr;
  asked_.insert(path);
  queue_.push_front(path);
  if (queue_.size() > kMaxQueued) {
    asked_.remove(queue_.back());
    queue_.pop_back();
  }
  StartNext();
  return nullptr;
}

void TThumbnailCache::StartNext() {
  while (running_ < pool_.maxThreadCount() && !queue_.empty()) {
    const QString path = queue_.front();
    queue_.pop_front();
    ++running_;
    // The destructor waits for the reads in work, so `this` outlives them;
    // a result posted just before the end is dropped with the object.
    pool_.start([this, path] {
      TSmallPicture result = ReadSmallPicture(path, kBox);
      QMetaObject::invokeMethod(this, [this, result] { Finished(result); }, Qt::QueuedConnection);
    });
  }
}

void TThumbnailCache::Finished(const TSmallPicture& result) {
  --running_;
  asked_.remove(result.Path);
  if (result.Picture.isNull()) {
    failed_.insert(result.Path);
  } else {
    auto* pixmap = new QPixmap(QPixmap::fromImage(result.Picture));
    cache_.insert(result.Path, pixmap, std::max<qsizetype>(1, qsizetype(pixmap->width()) * pixmap->height() * 4 / 1024));
  }
  StartNext();
  emit Ready(result.Path);
}

}  // namespace pictaro::gui
