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
// Writes a w x h PNG of 8-bit gray pixels with Python's zlib, row by row:
// huge in pixels, small on disk. A pattern that deflates well (`seed` keeps
// files of the same size apart), or one flat gray for `seed` -1. Fails the
// test (ASSERT) when it cannot.
void MakeLargePng(const std::string& path, int w, int h, int seed = 0);
// Loads a file; the component reports Aborting on failure.
void LoadImage(TImageComponent& c, const std::string& path);

}  // namespace pictaro::test
