/*
 * Reduces working images to few colours: either a palette of up to TQuantizer::kMaxColors from the
 * quantizer, or 1-bit black and white made by an 8x8 ordered pattern or by a luminance threshold
 * (given, taken from the average colour, or the maximum-entropy one). Every entry point first runs
 * Normalise, so other formats are handled as 24-bit and 1-bit images pass through unchanged.
 * ReduceToTwoColors keeps pictures of one or two colours exactly, with the palette ordered dark
 * then light, and dithers the rest.
 */
#include "imaging/color_reduce.h"

#include <array>
#include <cmath>

#include "imaging/pixel_convert.h"
#include "imaging/quantizer.h"

namespace pictaro {
namespace {

// 8x8 ordered-dither matrix, indexed [x mod 8][y mod 8].
constexpr std::uint8_t kDither[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26}, {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22}, {3, 35, 11, 43, 1, 33, 9, 41},   {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37},  {63, 31, 55, 23, 61, 29, 53, 21},
};

// Weights 21/71/8 in hundredths on red, green and blue (bytes 2, 1, 0), truncated; white gives
// 25500/100 = 255, so results stay in 0..255 and can index the 256-entry histogram.
int LuminanceOf(const std::uint8_t* bgr) { return (21 * bgr[2] + 71 * bgr[1] + 8 * bgr[0]) / 100; }

// Formats other than 1-bit and 24-bit are worked on as 24-bit.
void Normalise(TWorkBitmap& image) {
  if (!image.Empty() && image.PixelFormat() != pf1Bit && image.PixelFormat() != pf24Bit) ConvertToPixelFormat24(image);
}

// A 1-bit image of the same size whose bit (x, y) is white(x, y, pixel).
template <typename TWhite>
TWorkBitmap ToOneBit(const TWorkBitmap& image, TWhite white) {
  TWorkBitmap out;
  out.Allocate(image.Width(), image.Height(), pf1Bit);
  const int w = image.Width();
  for (int y = 0; y < image.Height(); ++y) {
    const std::uint8_t* p = image.Row(y);
    std::uint8_t* dst = out.Row(y);
    // Bits are packed most significant first: x = 10 sets 0x80 >> 2 in byte 1. Only set bits are
    // written here. The source is read as 3 bytes per pixel, so it must be 24-bit.
    for (int x = 0; x < w; ++x, p += 3)
      if (white(x, y, p)) dst[x >> 3] |= std::uint8_t(0x80 >> (x & 7));
  }
  return out;
}

TWorkBitmap OrderedDither(const TWorkBitmap& image) {
  return ToOneBit(image, [](int x, int y, const std::uint8_t* p) {
    // Dividing by 400 rather than 100 gives a quarter of the luminance, 0..63, the matrix's range:
    // mid grey 128 gives 12800/400 = 32, white on the 32 cells holding 0..31, half the pattern.
    const int level = (21 * p[2] + 71 * p[1] + 8 * p[0]) / 400;
    return level > kDither[x & 7][y & 7];
  });
}

// Luminance of the average colour, the average taken row by row.
int AverageThreshold(const TWorkBitmap& image) {
  const int w = image.Width();
  std::int64_t sum[3] = {0, 0, 0};
  for (int y = 0; y < image.Height(); ++y) {
    std::int64_t row[3] = {0, 0, 0};
    const std::uint8_t* p = image.Row(y);
    for (int x = 0; x < w; ++x, p += 3)
      for (int c = 0; c < 3; ++c) row[c] += p[c];
    // Each row's mean is truncated before it is added, so the result is the mean of row means; the
    // 64-bit row sums keep wide rows from overflowing.
    for (int c = 0; c < 3; ++c) sum[c] += row[c] / w;
  }
  const std::int64_t b = sum[0] / image.Height(), g = sum[1] / image.Height(), r = sum[2] / image.Height();
  return static_cast<int>((21 * r + 71 * g + 8 * b) / 100);
}

// Kapur's maximum-entropy threshold of the luminance histogram.
int EntropyThreshold(const TWorkBitmap& image) {
  std::array<double, 256> hist{};
  const int w = image.Width();
  for (int y = 0; y < image.Height(); ++y) {
    const std::uint8_t* p = image.Row(y);
    for (int x = 0; x < w; ++x, p += 3) hist[static_cast<std::size_t>(LuminanceOf(p))] += 1;
  }
  const double total = static_cast<double>(w) * image.Height();
  for (auto& h : hist) h /= total;
  // 128 stands when every split leaves one side empty, as when the whole picture has a single
  // luminance.
  int bestT = 128;
  double bestEntropy = -1;
  double below = 0;
  // Split t puts luminances below t in one class and t and above in the other, matching the >= t
  // test in ConvertToBWThreshold; the chosen t maximises the summed entropy of both classes, each
  // renormalised by its class's weight.
  for (int t = 1; t < 256; ++t) {
    below += hist[static_cast<std::size_t>(t - 1)];
    const double above = 1.0 - below;
    if (below <= 0 || above <= 0) continue;
    double e = 0;
    for (int i = 0; i < 256; ++i) {
      const double p = hist[static_cast<std::size_t>(i)];
      if (p <= 0) continue;
      const double q = i < t ? p / below : p / above;
      e -= q * std::log(q);
    }
    if (e > bestEntropy) {
      bestEntropy = e;
      bestT = t;
    }
  }
  return bestT;
}

int RoundedLuminance(TRGB c) {
  return static_cast<int>(std::nearbyint((21.0 * c.r + 71.0 * c.g + 8.0 * c.b) / 100.0));
}

}  // namespace

void ConvertTo24Bit(TWorkBitmap& image) { ConvertToPixelFormat24(image); }

void ConvertTo(TWorkBitmap& image, int colors, bool dither) {
  Normalise(image);
  // Colour counts above the quantizer's limit, 1-bit images and anything Normalise left in another
  // format are returned unchanged.
  if (image.PixelFormat() != pf24Bit || colors > TQuantizer::kMaxColors) return;
  // Fewer than three colours give a 1-bit image rather than a palette.
  if (colors < 3) {
    if (dither)
      ConvertToBWThreshold(image, -1);
    else
      ConvertToBWOrdered(image);
    return;
  }
  TQuantizer quantizer(image, colors);
  const auto palette = quantizer.Palette();
  const int w = image.Width();
  // The remembered colour and its palette entry are seeded from the first pixel, so runs of equal
  // pixels skip Map.
  TRGB last = image.PixelAt(0, 0), mapped = palette[static_cast<std::size_t>(quantizer.Map(last))];
  for (int y = 0; y < image.Height(); ++y) {
    std::uint8_t* p = image.Row(y);
    for (int x = 0; x < w; ++x, p += 3) {
      const TRGB c{p[0], p[1], p[2]};
      if (!(c == last)) {  // neighbours often share a colour
        last = c;
        mapped = palette[static_cast<std::size_t>(quantizer.Map(c))];
      }
      p[0] = mapped.b;
      p[1] = mapped.g;
      p[2] = mapped.r;
    }
  }
}

void ConvertToBWOrdered(TWorkBitmap& image) {
  Normalise(image);
  if (image.PixelFormat() != pf24Bit) return;
  image = OrderedDither(image);
}

void ConvertToBWThreshold(TWorkBitmap& image, int threshold) {
  Normalise(image);
  if (image.PixelFormat() != pf24Bit) return;
  int t = threshold;
  // -2 picks the entropy threshold and any other negative the average one; otherwise t is used as
  // given, so 0 makes every pixel white and anything above 255 makes every pixel black.
  if (t == -2)
    t = EntropyThreshold(image);
  else if (t < 0)
    t = AverageThreshold(image);
  image = ToOneBit(image, [t](int, int, const std::uint8_t* p) { return LuminanceOf(p) >= t; });
}

TTwoColorImage ReduceToTwoColors(const TWorkBitmap& source) {
  TTwoColorImage out;
  out.Palette = {TRGB{0, 0, 0}, TRGB{255, 255, 255}};
  TWorkBitmap image = source;
  Normalise(image);
  // 1-bit and empty images keep the default black-and-white palette, and Exact is not set for them
  // here.
  if (image.PixelFormat() == pf1Bit || image.Empty()) {
    out.Image = std::move(image);
    return out;
  }
  // Collect up to three distinct colours, finishing the row of the third.
  std::array<TRGB, 3> seen{};
  int distinct = 0;
  const int w = image.Width();
  for (int y = 0; y < image.Height() && distinct < 3; ++y) {
    const std::uint8_t* p = image.Row(y);
    for (int x = 0; x < w && distinct < 3; ++x, p += 3) {
      const TRGB c{p[0], p[1], p[2]};
      bool known = false;
      for (int i = 0; i < distinct; ++i) known = known || seen[static_cast<std::size_t>(i)] == c;
      if (!known) seen[static_cast<std::size_t>(distinct++)] = c;
    }
  }
  if (distinct == 2) {
    // Index 0 goes to the darker colour: with seen = (white, black), invert holds, white pixels
    // get set bits and the palette reads (black, white). Equal rounded luminances keep the order
    // of first appearance.
    const bool invert = RoundedLuminance(seen[1]) < RoundedLuminance(seen[0]);
    const TRGB one = seen[1];
    out.Image = ToOneBit(image, [&](int, int, const std::uint8_t* p) {
      return (TRGB{p[0], p[1], p[2]} == one) != invert;
    });
    out.Palette = invert ? std::array<TRGB, 2>{seen[1], seen[0]} : std::array<TRGB, 2>{seen[0], seen[1]};
    out.Exact = true;
  } else if (distinct == 1) {
    // A single colour is kept exactly rather than dithered (dithering would
    // sprinkle black dots over a plain white page): a light colour becomes
    // all set bits over the palette (black, colour), a dark one all clear
    // bits over (colour, white).
    const bool light = RoundedLuminance(seen[0]) >= 128;
    out.Image = ToOneBit(image, [light](int, int, const std::uint8_t*) { return light; });
    out.Palette = light ? std::array<TRGB, 2>{TRGB{0, 0, 0}, seen[0]} : std::array<TRGB, 2>{seen[0], TRGB{255, 255, 255}};
    out.Exact = true;
  } else {
    // Three or more colours fall back to the ordered pattern over the default black-and-white
    // palette, with Exact not set.
    out.Image = OrderedDither(image);
  }
  return out;
}

}  // namespace pictaro
