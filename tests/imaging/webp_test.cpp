// WebP through libwebp, checked against the reference tools dwebp and cwebp.
#include <gtest/gtest.h>

#include <cmath>

#include "imaging/image_component.h"
#include "support/image_fixtures.h"
#include "support/test_env.h"

namespace pictaro {
namespace {

using test::RunProgram;
using test::TempDir;

// Reads a binary PPM (P6) as written by dwebp -ppm.
TWorkBitmap ReadPpm(const std::string& path) {
  // The format's spaces match any whitespace, including newlines. %n records how many characters
  // the header took up to the maxval, and the + 1 below skips the single whitespace byte that ends
  // the header. A header that does not parse, or a maxval other than 255, returns an empty bitmap.
  std::string data = test::ReadFile(path);
  int w = 0, h = 0, max = 0, consumed = 0;
  TWorkBitmap b;
  if (std::sscanf(data.c_str(), "P6 %d %d %d%n", &w, &h, &max, &consumed) != 3 || max != 255) return b;
  b.Allocate(w, h, pf24Bit);
  const char* p = data.c_str() + consumed + 1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x, p += 3)
      b.SetPixel(x, y, MakeRGB(static_cast<std::uint8_t>(p[0]), static_cast<std::uint8_t>(p[1]),
                               static_cast<std::uint8_t>(p[2])));
  return b;
}

// A picture with detail, so lossy sizes mean something.
TWorkBitmap Detailed(int w, int h) {
  // Overlays blocks where (x/7 + y/5) % 3 is 0, with red set to x*y truncated to 8 bits. For
  // example, at x = 21, y = 15 the product 315 gives red 59.
  TWorkBitmap b = test::GradientImage(w, h, 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if ((x / 7 + y / 5) % 3 == 0) b.SetPixel(x, y, MakeRGB(static_cast<std::uint8_t>(x * y), 40, 200));
  return b;
}

// Quality 100 must give lossless output, since every decoded pixel has to equal the source
// exactly.
TEST(Webp, LosslessOutputDecodesToOurPixelsWithDwebp) {
  PICTARO_SKIP_WITHOUT_TOOL("/usr/bin/dwebp");
  TempDir dir;
  TImageComponent c;
  c.Bitmap() = Detailed(97, 61);
  c.FormatParams().WebpQuality = 100;
  c.SaveToFileWebp(dir / "a.webp");
  ASSERT_FALSE(c.Aborting()) << c.LastError();
  auto r = RunProgram({"/usr/bin/dwebp", dir / "a.webp", "-ppm", "-o", dir / "a.ppm"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  TWorkBitmap ref = ReadPpm(dir / "a.ppm");
  ASSERT_EQ(ref.Width(), 97);
  for (int y = 0; y < 61; ++y)
    for (int x = 0; x < 97; ++x) ASSERT_EQ(ref.PixelAt(x, y), c.Bitmap().PixelAt(x, y)) << x << "," << y;
}

// Files encoded by cwebp at quality 70 must read within 2 per channel of dwebp's decode of the
// same file.
TEST(Webp, FilesMadeByCwebpReadLikeDwebpDecodesThem) {
  PICTARO_SKIP_WITHOUT_TOOL("/usr/bin/cwebp");
  PICTARO_SKIP_WITHOUT_TOOL("/usr/bin/dwebp");
  TempDir dir;
  test::SaveImage(Detailed(120, 80), dir / "in.png");
  ASSERT_EQ(RunProgram({"/usr/bin/cwebp", "-quiet", "-q", "70", dir / "in.png", "-o", dir / "c.webp"}).ExitCode, 0);
  ASSERT_EQ(RunProgram({"/usr/bin/dwebp", dir / "c.webp", "-ppm", "-o", dir / "c.ppm"}).ExitCode, 0);
  TImageComponent c;
  test::LoadImage(c, dir / "c.webp");
  ASSERT_FALSE(c.Aborting()) << c.LastError();
  TWorkBitmap ref = ReadPpm(dir / "c.ppm");
  int worst = 0;
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 120; ++x) {
      TRGB a = c.Bitmap().PixelAt(x, y), b = ref.PixelAt(x, y);
      worst = std::max({worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
    }
  EXPECT_LE(worst, 2);  // the same decoder, different colour conversion rounding at most
}

// Peak signal-to-noise ratio of `b` against `a` over the three channels, in dB.
double Psnr(const TWorkBitmap& a, const TWorkBitmap& b) {
  double sum = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) {
      const TRGB p = a.PixelAt(x, y), q = b.PixelAt(x, y);
      for (int d : {p.r - q.r, p.g - q.g, p.b - q.b}) sum += double(d) * d;
    }
  const double mse = sum / (3.0 * a.Width() * a.Height());
  // A zero error returns 99 dB instead of dividing by zero. An MSE of 1 gives 10 × log10(65025),
  // about 48.13 dB.
  return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

// Size and quality (PSNR of the dwebp decode) at one quality setting stay
// within 10% of what cwebp makes of the same picture.
TEST(Webp, LossySizeAndQualityFollowCwebpAtTheSameQuality) {
  PICTARO_SKIP_WITHOUT_TOOL("/usr/bin/cwebp");
  PICTARO_SKIP_WITHOUT_TOOL("/usr/bin/dwebp");
  TempDir dir;
  TWorkBitmap img = Detailed(320, 240);
  test::SaveImage(img, dir / "in.png");
  // Every decode writes to the same d.ppm and reads it back before returning, so calls must not
  // overlap.
  auto decoded = [&](const std::string& webp) {
    EXPECT_EQ(RunProgram({"/usr/bin/dwebp", webp, "-ppm", "-o", dir / "d.ppm"}).ExitCode, 0) << webp;
    return ReadPpm(dir / "d.ppm");
  };
  // At qualities 40, 75 and 90, both file size and PSNR must stay within 10% of cwebp's result
  // from the same PNG.
  for (int q : {40, 75, 90}) {
    SCOPED_TRACE("quality " + std::to_string(q));
    TImageComponent c;
    c.Bitmap() = img;
    c.FormatParams().WebpQuality = q;
    c.SaveToFileWebp(dir / "ours.webp");
    ASSERT_FALSE(c.Aborting());
    ASSERT_EQ(RunProgram({"/usr/bin/cwebp", "-quiet", "-q", std::to_string(q), dir / "in.png", "-o", dir / "ref.webp"})
                  .ExitCode,
              0);
    double ours = static_cast<double>(test::ReadFile(dir / "ours.webp").size());
    double ref = static_cast<double>(test::ReadFile(dir / "ref.webp").size());
    EXPECT_NEAR(ours / ref, 1.0, 0.10) << ours << " vs " << ref << " bytes";
    TWorkBitmap ourPixels = decoded(dir / "ours.webp"), refPixels = decoded(dir / "ref.webp");
    ASSERT_EQ(ourPixels.Width(), 320);
    ASSERT_EQ(refPixels.Width(), 320);
    const double ourPsnr = Psnr(img, ourPixels), refPsnr = Psnr(img, refPixels);
    EXPECT_NEAR(ourPsnr / refPsnr, 1.0, 0.10) << ourPsnr << " vs " << refPsnr << " dB";
  }
}

// Truncates a valid file to 0 bytes, 12 bytes (the RIFF header alone), half its length and all but
// its last byte. Each load must abort with a non-empty error message.
TEST(Webp, DamagedFilesFailCleanly) {
  TempDir dir;
  TImageComponent c;
  c.Bitmap() = Detailed(64, 64);
  c.SaveToFileWebp(dir / "good.webp");
  std::string good = test::ReadFile(dir / "good.webp");
  for (std::size_t cut : {std::size_t(0), std::size_t(12), good.size() / 2, good.size() - 1}) {
    test::WriteFile(dir / "bad.webp", good.substr(0, cut));
    TImageComponent d;
    test::LoadImage(d, dir / "bad.webp");
    EXPECT_TRUE(d.Aborting()) << cut;
    EXPECT_FALSE(d.LastError().empty());
  }
}

}  // namespace
}  // namespace pictaro
