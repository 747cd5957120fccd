#include "imaging/memory_estimate.h"

#include <algorithm>

#include "imaging/work_bitmap.h"

namespace pictaro {
namespace {

// The TIFF reader refuses strips or tiles larger than this.
constexpr std::uint64_t kMaxTiffChunk = std::uint64_t(1) << 30;

std::uint64_t Pixels(std::int64_t width, std::int64_t height) {
  return width > 0 && height > 0 ? std::uint64_t(width) * std::uint64_t(height) : 0;
}

}  // namespace

std::uint64_t ImageBytes(std::int64_t width, std::int64_t height) {
  if (width <= 0 || height <= 0) return 0;
  const std::uint64_t rows = (std::uint64_t(width) * 3 + 3) / 4 * 4;
  return rows * std::uint64_t(height) + Pixels(width, height);
}

std::uint64_t LoadBytes(const TFormatParams& p) {
  const std::uint64_t px = Pixels(p.Width, p.Height);
  std::uint64_t extra = 0;
  switch (p.FileType) {
    case ftJPEG: {
      // A progressive file keeps every DCT coefficient (two bytes per sample
      // of each component) at full size, whatever the scale it is read at.
      if (p.JpegProgressive)
        extra = Pixels(p.JpegFullWidth, p.JpegFullHeight) * 2 * std::uint64_t(std::max(p.SamplesPerPixel, 3));
      break;
    }
    case ftPNG:
      // Interlaced passes refine earlier rows: four channels of every row are kept.
      if (p.PngInterlaced) extra = px * 4;
      break;
    // The plane of colour indices and, for a first frame smaller than the
    // screen it is put on, the frame's own image beside the screen's.
    case ftGIF: extra = px + ImageBytes(p.Width, p.Height); break;
    case ftTIFF:
      // One decoded strip or tile per plane; a file with one strip holds the
      // whole picture's samples.
      extra = std::min(kMaxTiffChunk, px * std::uint64_t(std::max(p.SamplesPerPixel, 1)) *
                                          std::uint64_t(std::max(p.BitsPerSample, 8)) / 8);
      break;
    case ftWEBP: extra = px * 6; break;  // libwebp's planes and its four-channel output
    default: break;
  }
  return ImageBytes(p.Width, p.Height) + extra;
}

}  // namespace pictaro
