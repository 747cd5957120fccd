#include "imaging/work_bitmap.h"

namespace pictaro {

std::size_t TWorkBitmap::RowBytesFor(int width, TPixelFormat format) {
  std::size_t bits = 0;
  std::size_t w = width > 0 ? static_cast<std::size_t>(width) : 0;
  switch (format) {
    case pf1Bit: bits = w; break;
    case pf8BitPalette:
    case pf8BitGray: bits = w * 8; break;
    case pf16BitGray: bits = w * 16; break;
    case pf24Bit: bits = w * 24; break;
    case pfNone: return 0;
  }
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
  data_.assign(stride_ * static_cast<std::size_t>(height), 0);
}

void TWorkBitmap::Clear() {
  width_ = height_ = 0;
  format_ = pfNone;
  stride_ = 0;
  data_.clear();
  data_.shrink_to_fit();
}

}  // namespace pictaro
