#include "support/image_fixtures.h"

#include <stdexcept>

namespace pictaro::test {

TWorkBitmap GradientImage(int w, int h, int seed) {
  TWorkBitmap b;
  b.Allocate(w, h, pf24Bit);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      b.SetPixel(x, y, MakeRGB(static_cast<std::uint8_t>((x * 255) / std::max(1, w - 1)),
                               static_cast<std::uint8_t>((y * 255) / std::max(1, h - 1)),
                               static_cast<std::uint8_t>((seed * 37 + x + y) & 255)));
  return b;
}

void SaveImage(const TWorkBitmap& image, const std::string& path, int jpegQuality) {
  TImageComponent c;
  c.Bitmap() = image;
  c.FormatParams().JpegQuality = jpegQuality;
  c.SaveToFile(path);
  if (c.Aborting()) throw std::runtime_error("cannot save " + path + ": " + c.LastError());
}

void SaveGrayJpeg(const TWorkBitmap& image, const std::string& path) {
  TImageComponent c;
  c.Bitmap() = image;
  c.FormatParams().JpegColorSpace = 1;
  c.SaveToFileJpeg(path);
  if (c.Aborting()) throw std::runtime_error("cannot save " + path + ": " + c.LastError());
}

void LoadImage(TImageComponent& c, const std::string& path) {
  c.ResetFormatParams();
  c.LoadFromFile(path);
}

}  // namespace pictaro::test
