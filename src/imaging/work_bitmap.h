#pragma once
// The working image: rows addressed from the top, each row padded to a
// multiple of four bytes. Readers deliver 1-bit or 24-bit images; the other
// formats exist for conversions.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "imaging/color.h"

namespace pictaro {

enum TPixelFormat : int {
  pfNone = 0,
  pf1Bit = 1,         // bit 7 of each byte is the leftmost pixel; 1 = white
  pf8BitPalette = 2,  // index into Palette
  pf8BitGray = 3,
  pf16BitGray = 4,    // native-endian 16-bit samples
  pf24Bit = 5,        // blue, green, red
};

class TWorkBitmap {
 public:
  TWorkBitmap() = default;
  TWorkBitmap(const TWorkBitmap& other);
  TWorkBitmap& operator=(const TWorkBitmap& other);
  TWorkBitmap(TWorkBitmap&& other) noexcept;
  TWorkBitmap& operator=(TWorkBitmap&& other) noexcept;
  ~TWorkBitmap() = default;

  // Bytes per row for a width and format, padded to four bytes.
  static std::size_t RowBytesFor(int width, TPixelFormat format);

  // Replaces the pixels with a zero-filled image. The caller has checked the
  // size with CheckImageSize; width or height below 1 gives an empty image.
  void Allocate(int width, int height, TPixelFormat format);
  void Clear();

  bool Empty() const { return format_ == pfNone; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  TPixelFormat PixelFormat() const { return format_; }
  std::size_t RowBytes() const { return stride_; }

  std::uint8_t* Row(int y) { return data_.get() + static_cast<std::size_t>(y) * stride_; }
  const std::uint8_t* Row(int y) const { return data_.get() + static_cast<std::size_t>(y) * stride_; }
  std::uint8_t* Bits() { return data_.get(); }
  const std::uint8_t* Bits() const { return data_.get(); }

  // 1-bit images: pixel x of row y is white.
  bool BitAt(int x, int y) const { return (Row(y)[x >> 3] >> (7 - (x & 7))) & 1; }
  // 24-bit images: the pixel at (x, y).
  TRGB PixelAt(int x, int y) const {
    const std::uint8_t* p = Row(y) + 3 * static_cast<std::size_t>(x);
    return TRGB{p[0], p[1], p[2]};
  }
  void SetPixel(int x, int y, TRGB c) {
    std::uint8_t* p = Row(y) + 3 * static_cast<std::size_t>(x);
    p[0] = c.b;
    p[1] = c.g;
    p[2] = c.r;
  }

  std::array<TRGB, 256> Palette{};  // for pf8BitPalette

 private:
  int width_ = 0;
  int height_ = 0;
  TPixelFormat format_ = pfNone;
  std::size_t stride_ = 0;
  struct TFree {
    void operator()(std::uint8_t* p) const { std::free(p); }
  };
  // calloc'd: large images get zero pages from the system without a pass
  // that clears them, and rows never hold uninitialised bytes.
  std::unique_ptr<std::uint8_t[], TFree> data_;
};

// The optional alpha plane: one byte per pixel, 255 opaque.
struct TAlphaMask {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint8_t> Data;
  bool Full = true;  // set while every value is 255

  void Allocate(int width, int height) {
    Width = width;
    Height = height;
    Data.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 255);
    Full = true;
  }
  bool Empty() const { return Data.empty(); }
  std::uint8_t* Row(int y) { return Data.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(Width); }
  const std::uint8_t* Row(int y) const {
    return Data.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(Width);
  }
};

}  // namespace pictaro
