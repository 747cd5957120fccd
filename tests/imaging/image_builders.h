#pragma once
// Tiny hand-made images for the engine tests.
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "imaging/work_bitmap.h"

namespace pictaro::test {

// A 24-bit image whose pixel (x, y) is fn(x, y).
template <typename F>
TWorkBitmap Image24(int w, int h, F fn) {
  TWorkBitmap img;
  img.Allocate(w, h, pf24Bit);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.SetPixel(x, y, fn(x, y));
  return img;
}

// A one-row gray 24-bit image.
inline TWorkBitmap GrayRow(std::initializer_list<int> values) {
  std::vector<int> v(values);
  return Image24(static_cast<int>(v.size()), 1, [&](int x, int) {
    auto g = static_cast<std::uint8_t>(v[static_cast<std::size_t>(x)]);
    return TRGB{g, g, g};
  });
}

// A 1-bit image whose pixel (x, y) is white when fn(x, y).
template <typename F>
TWorkBitmap Image1(int w, int h, F fn) {
  TWorkBitmap img;
  img.Allocate(w, h, pf1Bit);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (fn(x, y)) img.Row(y)[x >> 3] |= std::uint8_t(0x80 >> (x & 7));
  return img;
}

// The red channel of row y (gray images: the gray levels).
inline std::vector<int> RedRow(const TWorkBitmap& img, int y = 0) {
  std::vector<int> out;
  for (int x = 0; x < img.Width(); ++x) out.push_back(img.PixelAt(x, y).r);
  return out;
}

}  // namespace pictaro::test
