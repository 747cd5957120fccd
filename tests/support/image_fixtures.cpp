/*
 * Builds test pictures. GradientImage makes a 24-bit bitmap in memory, SaveImage and SaveGrayJpeg
 * write it through the engine, MakeLargePng writes a large gray PNG from a Python subprocess, and
 * LoadImage reads a file back. The save helpers turn a component left Aborting into an exception.
 */
#include "support/image_fixtures.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "support/test_env.h"

namespace pictaro::test {

TWorkBitmap GradientImage(int w, int h, int seed) {
  TWorkBitmap b;
  b.Allocate(w, h, pf24Bit);
  // Red runs 0..255 across the columns and green down the rows; max(1, ...) avoids a division by
  // zero when the width or height is 1. Blue adds the seed, so pixel (0,0) with seed 1 gets 37.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      b.SetPixel(x, y, MakeRGB(static_cast<std::uint8_t>((x * 255) / std::max(1, w - 1)),
                               static_cast<std::uint8_t>((y * 255) / std::max(1, h - 1)),
                               static_cast<std::uint8_t>((seed * 37 + x + y) & 255)));
  return b;
}

// The script deflates one row at a time, so the pixel count can be huge while memory use and file
// size stay small. Each row is filter byte 0 followed by w gray bytes that change value every 64
// columns, and every 64 rows the row is rotated by one more byte.
void MakeLargePng(const std::string& path, int w, int h, int seed) {
  static const char* const kScript = R"(
import struct, sys, zlib
path, w, h, seed = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)
z = zlib.compressobj(9)
parts = []
row = bytes(((x // 64 + seed) % 256 if seed >= 0 else 128) for x in range(w))
for y in range(h):
    parts.append(z.compress(b'\0' + (row if seed < 0 else row[y // 64 % 64:] + row[:y // 64 % 64])))
parts.append(z.flush())
with open(path, 'wb') as f:
    f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 0, 0, 0, 0)))
    f.write(chunk(b'IDAT', b''.join(parts)) + chunk(b'IEND', b''))
)";
  RunResult r = RunProgram({"/usr/bin/python3", "-c", kScript, path, std::to_string(w), std::to_string(h),
                            std::to_string(seed)});
  // ASSERT_EQ returns only from this void function, so a caller that goes on after a failure must
  // check HasFatalFailure itself.
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
}

void SaveImage(const TWorkBitmap& image, const std::string& path, int jpegQuality) {
  TImageComponent c;
  c.Bitmap() = image;
  c.FormatParams().JpegQuality = jpegQuality;
  c.SaveToFile(path);
  // The component reports errors only through Aborting, so the flag is checked after the save and
  // LastError supplies the message.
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
  // Resetting first stops format parameters from an earlier load or save from carrying over into
  // this load.
  c.ResetFormatParams();
  c.LoadFromFile(path);
}

}  // namespace pictaro::test
