#include "core/batch/memory_budget.h"

#include <chrono>
#include <sys/stat.h>
#include <unistd.h>

#include "base/file_error.h"
#include "core/batch/resize_decision.h"
#include "imaging/exif.h"
#include "imaging/memory_estimate.h"

namespace pictaro {
namespace {

constexpr std::uint64_t kMB = 1024 * 1024;

std::uint64_t FileSize(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && st.st_size > 0 ? std::uint64_t(st.st_size) : 0;
}

// The headers of `path` read as the conversion will read it; false when
// they cannot be read.
bool Probe(const std::string& path, const TImgSettings& s, TImageIO& io) {
  PrepareLoad(io.FormatParams, s);
  try {
    io.ProbeFile(path);
  } catch (const FileError&) {
    return false;
  }
  return !io.Aborting;
}

// The Exif orientation that turning upright applies (1: none).
int Orientation(const TFormatParams& p) {
  const TJpegMarker* exif = FindExifMarker(p.JpegMarkers);
  auto o = exif ? ExifOrientation(exif->Data) : std::nullopt;
  return o && *o >= 2 && *o <= 8 ? *o : 1;
}

}  // namespace

std::uint64_t DefaultMemoryBudget() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long size = ::sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || size <= 0) return std::uint64_t(1) << 30;
  return std::uint64_t(pages) * std::uint64_t(size) / 4;
}

std::uint64_t EstimateWorkingMemory(const TFileJob& job, const TImgSettings& s) {
  TImageIO io;
  if (!Probe(job.Source, s, io)) return 0;
  const TFormatParams& p = io.FormatParams;
  std::uint64_t total = FileSize(job.Source) + LoadBytes(p);
  int w = p.Width, h = p.Height;
  if (const int o = s.ImgAutoRotate ? Orientation(p) : 1; o != 1) {
    total += ImageBytes(w, h);  // the turned copy
    if (o >= 5) std::swap(w, h);
  }
  const TBox box = TargetBox(s);
  if (box.Width != -1)
    if (auto size = ResizeTargetFor(s, w, h)) {
      // The resampled image and the two-pass intermediate (new width x old
      // height, colour and alpha).
      total += ImageBytes(size->Width, size->Height) + ImageBytes(size->Width, h);
      w = size->Width;
      h = size->Height;
    }
  // Colour reduction makes a new image beside its tables; the writers
  // buffer at most a four-channel copy of the image.
  if (s.ImgColors != TColorDepth::Same) total += 2 * ImageBytes(w, h);
  total += ImageBytes(w, h);
  if (s.UseImageWatermark && !s.WatermarkImage.empty()) {
    TImageIO picture;
    if (Probe(s.WatermarkImage, TImgSettings{}, picture))
      total += FileSize(s.WatermarkImage) + LoadBytes(picture.FormatParams);
  }
  return total;
}

std::uint64_t EstimatePictureMemory(const std::string& path) {
  TImageIO io;
  if (!Probe(path, TImgSettings{}, io)) return 0;
  const TFormatParams& p = io.FormatParams;
  return FileSize(path) + LoadBytes(p) + ImageBytes(p.Width, p.Height);
}

std::string OverBudgetReason(const std::string& source, std::uint64_t estimate, std::uint64_t budget) {
  return source + ": needs about " + std::to_string((estimate + kMB - 1) / kMB) +
         " MB of working memory, more than the memory budget of " + std::to_string(budget / kMB) + " MB";
}

bool TMemoryGate::Enter(int ticket, std::uint64_t bytes) {
  std::unique_lock lock(mutex_);
  bool admitted = false;
  // The stop flag is set from a signal handler, which cannot notify: poll it.
  while (!(admitted = turn_ == ticket && (used_ == 0 || used_ + bytes <= budget_)))
    if (cancel_.load() && turn_ == ticket) break;
    else changed_.wait_for(lock, std::chrono::milliseconds(50));
  ++turn_;
  if (admitted) used_ += bytes;
  changed_.notify_all();
  return admitted;
}

void TMemoryGate::Leave(std::uint64_t bytes) {
  {
    std::lock_guard lock(mutex_);
    used_ -= bytes;
  }
  changed_.notify_all();
}

}  // namespace pictaro
