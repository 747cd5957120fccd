#pragma once
// Small pictures made in the test itself, saved with our own engine.
#include <string>

#include "imaging/image_component.h"

namespace pictaro::test {

// A w x h 24-bit picture with a smooth colour gradient (seeded, so files differ).
TWorkBitmap GradientImage(int w, int h, int seed = 0);
// Saves `image` to `path` in the format of its extension; throws on failure.
void SaveImage(const TWorkBitmap& image, const std::string& path, int jpegQuality = 90);
// Saves a gray JPEG (JpegColorSpace 1).
void SaveGrayJpeg(const TWorkBitmap& image, const std::string& path);
// Loads a file; the component reports Aborting on failure.
void LoadImage(TImageComponent& c, const std::string& path);

}  // namespace pictaro::test
