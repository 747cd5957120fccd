#pragma once
// Small deterministic pictures for the TIFF tests.
#include <cstdint>

#include "imaging/work_bitmap.h"

namespace pictaro::test {

// A 24-bit picture with smooth gradients, flat areas and sharp edges.
inline TWorkBitmap MakePhoto(int width, int height) {
  TWorkBitmap image;
  image.Allocate(width, height, pf24Bit);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      std::uint8_t r = std::uint8_t(x * 255 / (width > 1 ? width - 1 : 1));
      std::uint8_t g = std::uint8_t(y * 255 / (height > 1 ? height - 1 : 1));
      std::uint8_t b = std::uint8_t((x * 7 + y * 13) & 0xFF);
      if ((x / 16 + y / 16) % 5 == 0) r = g = b = 200;  // flat blocks
      if (x % 23 == 0) b = 0;                           // thin lines
      image.SetPixel(x, y, MakeRGB(r, g, b));
    }
  return image;
}

// A 24-bit gray picture (red = green = blue).
inline TWorkBitmap MakeGray(int width, int height) {
  TWorkBitmap image;
  image.Allocate(width, height, pf24Bit);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      auto v = std::uint8_t((x * 3 + y * 5) % 256);
      image.SetPixel(x, y, MakeRGB(v, v, v));
    }
  return image;
}

// A 1-bit page like a scanned letter: lines of "words" (black blocks of
// varying length), speckles, a frame and a long white margin.
inline TWorkBitmap MakeScan(int width, int height, std::uint32_t seed = 12345) {
  TWorkBitmap image;
  image.Allocate(width, height, pf1Bit);
  auto next = [&seed]() {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  auto set = [&](int x, int y, bool white) {
    std::uint8_t mask = std::uint8_t(0x80 >> (x & 7));
    if (white) {
      image.Row(y)[x >> 3] |= mask;
    } else {
      image.Row(y)[x >> 3] &= std::uint8_t(~mask);
    }
  };
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) set(x, y, true);
  for (int y = 0; y < height; ++y) {
    set(0, y, false);
    set(width - 1, y, false);
    bool textLine = (y / 12) % 2 == 1 && y % 12 < 9;
    if (!textLine) {
      if (next() % 7 == 0) set(int(next()) % width, y, false);  // speckle
      continue;
    }
    int x = 20 + int((y / 24) % 3) * 5;
    std::uint32_t lineSeed = std::uint32_t(y / 12) * 7919u;
    while (x < width * 2 / 3) {
      lineSeed = lineSeed * 1103515245u + 12345u;
      int word = 4 + int((lineSeed >> 16) % 40);
      for (int i = 0; i < word && x + i < width; ++i)
        if (((x + i) * 7 + y * 3 + int(lineSeed >> 20)) % 5 != 0) set(x + i, y, false);
      x += word + 3 + int((lineSeed >> 24) % 9);
    }
  }
  return image;
}

}  // namespace pictaro::test
