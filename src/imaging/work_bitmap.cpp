/*
 * Allocates, copies, moves and clears the working image's pixel buffer. Width, height, format and
 * stride are set together with the buffer, so Empty(), which looks only at the format, agrees with
 * whether pixels exist. Allocate and the copy both size the buffer as stride times height. A move
 * hands over the buffer and leaves the source empty.
 */
#include "imaging/work_bitmap.h"

#include <cstring>
#include <new>
#include <utility>

namespace pictaro {

std::size_t TWorkBitmap::RowBytesFor(int width, TPixelFormat format) {
  std::size_t bits = 0;
  // A negative width counts as zero, so it gives a zero row size instead of a huge value from the
  // unsigned cast.
  std::size_t w = width > 0 ? static_cast<std::size_t>(width) : 0;
  switch (format) {
    case pf1Bit: bits = w; break;
    case pf8BitPalette:
    case pf8BitGray: bits = w * 8; break;
    case pf16BitGray: bits = w * 16; break;
    case pf24Bit: bits = w * 24; break;
    case pfNone: return 0;
  }
  // Bits are rounded up to whole 32-bit words: pf1Bit width 10 gives (10+31)/32*4 = 4 bytes, and
  // pf24Bit width 5 gives 120 bits, (151)/32*4 = 16 bytes for 15 bytes of pixels.
  return (bits + 31) / 32 * 4;
}

void TWorkBitmap::Allocate(int width, int height, TPixelFormat format) {
  if (width < 1 || height < 1 || format == pfNone) {
    Clear();
    return;
  }
  width_ = width;
  height_ = height;
  format_ = format;
  stride_ = RowBytesFor(width, format);
  // The old buffer is freed before calloc, so the old and new buffers never exist at the same
  // time.
  data_.reset();
  data_.reset(static_cast<std::uint8_t*>(std::calloc(stride_ * static_cast<std::size_t>(height), 1)));
  // On failure the fields are reset so the object reads as empty before bad_alloc propagates.
  if (!data_) {
    width_ = height_ = 0;
    format_ = pfNone;
    stride_ = 0;
    throw std::bad_alloc();
  }
}

TWorkBitmap::TWorkBitmap(const TWorkBitmap& other) { *this = other; }

TWorkBitmap& TWorkBitmap::operator=(const TWorkBitmap& other) {
  if (this == &other) return *this;
  Palette = other.Palette;
  if (other.Empty()) {
    Clear();
    return *this;
  }
  // The size and fields come from the source, and they are assigned only after the new buffer is
  // filled, so a failing malloc leaves this image's pixels as they were.
  const std::size_t bytes = other.stride_ * static_cast<std::size_t>(other.height_);
  auto* copy = static_cast<std::uint8_t*>(std::malloc(bytes));
  if (!copy) throw std::bad_alloc();
  std::memcpy(copy, other.data_.get(), bytes);
  data_.reset(copy);
  width_ = other.width_;
  height_ = other.height_;
  format_ = other.format_;
  stride_ = other.stride_;
  return *this;
}

TWorkBitmap::TWorkBitmap(TWorkBitmap&& other) noexcept { *this = std::move(other); }

TWorkBitmap& TWorkBitmap::operator=(TWorkBitmap&& other) noexcept {
  if (this == &other) return *this;
  // Palette is a fixed array, so it is copied and the source keeps its palette.
  Palette = other.Palette;
  data_ = std::move(other.data_);
  // std::exchange leaves the moved-from image at zero size with pfNone, so its Empty() is true.
  width_ = std::exchange(other.width_, 0);
  height_ = std::exchange(other.height_, 0);
  format_ = std::exchange(other.format_, pfNone);
  stride_ = std::exchange(other.stride_, 0);
  return *this;
}

void TWorkBitmap::Clear() {
  width_ = height_ = 0;
  format_ = pfNone;
  stride_ = 0;
  data_.reset();
}

}  // namespace pictaro
