// The fast resampler against a plain, slow transcription of the integer
// arithmetic: every filter, enlarging and reducing, odd sizes and edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "image_builders.h"
#include "imaging/resample.h"
#include "imaging/resample/kernels.h"

namespace pictaro {
namespace {

// One pass over `n` source samples (stride `step`) into `m` destination samples.
std::vector<int> ReferencePass(const std::vector<int>& src, int m, const TKernel& k) {
  // The first and last sample centres line up, giving scale (m - 1) / (n - 1), unless either side
  // is a single sample. For example, 2 -> 3 gives scale 2 and 4 -> 2 gives 1/3.
  const int n = static_cast<int>(src.size());
  const double scale = (n == 1 || m == 1) ? double(m) / n : double(m - 1) / (n - 1);
  // When reducing, the support is stretched by 1 / scale so the kernel spans more source samples.
  const double w = scale >= 1 ? k.Support : k.Support / scale;
  std::vector<int> out(static_cast<std::size_t>(m));
  for (int i = 0; i < m; ++i) {
    // The position of output sample i in source coordinates.
    const double c = i / scale;
    std::int64_t total = 0, sum = 0;
    for (int j = static_cast<int>(std::floor(c - w)); j <= static_cast<int>(std::ceil(c + w)); ++j) {
      // When reducing, the kernel is read at the scaled distance and its height is multiplied by
      // scale, which keeps the sum of the weights near 256.
      const double v = scale >= 1 ? k.Fn(c - j) * 256 : k.Fn((c - j) * scale) * 256 * scale;
      const int weight = static_cast<int>(std::nearbyint(v));
      // Weights that round to 0 neither add a tap nor count in the total.
      if (weight == 0) continue;
      // Mirrors without repeating the edge on the left (j = -1 reads 1) but repeats it on the
      // right (for n = 4, j = 4 reads 3 and j = 5 reads 2). The clamp covers reaches beyond a
      // whole mirror.
      int idx = j < 0 ? -j : j < n ? j : 2 * n - 1 - j;
      idx = std::clamp(idx, 0, n - 1);
      total += weight;
      sum += std::int64_t(weight) * src[static_cast<std::size_t>(idx)];
    }
    // Integer division truncates. If the weights cancel to zero, the sum is instead shifted down
    // by 8 as an unsigned 32-bit value.
    const std::int64_t q = total == 0 ? std::int64_t(static_cast<std::uint32_t>(sum) >> 8) : sum / total;
    out[static_cast<std::size_t>(i)] = static_cast<int>(std::clamp<std::int64_t>(q, 0, 255));
  }
  return out;
}

// Runs a horizontal pass first, for each row and channel, then a vertical pass over the already
// clamped intermediate values, with no shortcut for equal sizes.
TWorkBitmap Reference(const TWorkBitmap& src, int dw, int dh, TResampleFilter f) {
  const TKernel k = KernelFor(f);
  const int sw = src.Width(), sh = src.Height();
  std::vector<std::vector<int>> inter(static_cast<std::size_t>(sh) * 3);
  for (int y = 0; y < sh; ++y)
    for (int ch = 0; ch < 3; ++ch) {
      std::vector<int> row;
      for (int x = 0; x < sw; ++x) row.push_back(src.Row(y)[3 * x + ch]);
      inter[static_cast<std::size_t>(y) * 3 + ch] = ReferencePass(row, dw, k);
    }
  TWorkBitmap out;
  out.Allocate(dw, dh, pf24Bit);
  for (int x = 0; x < dw; ++x)
    for (int ch = 0; ch < 3; ++ch) {
      std::vector<int> col;
      for (int y = 0; y < sh; ++y) col.push_back(inter[static_cast<std::size_t>(y) * 3 + ch][static_cast<std::size_t>(x)]);
      const std::vector<int> r = ReferencePass(col, dh, k);
      for (int y = 0; y < dh; ++y) out.Row(y)[3 * x + ch] = static_cast<std::uint8_t>(r[static_cast<std::size_t>(y)]);
    }
  return out;
}

TEST(ResampleExact, MatchesTheIntegerArithmeticForEveryFilter) {
  // A fixed seed makes a failing case repeat.
  std::mt19937 rng(7);
  struct Size {
    int sw, sh, dw, dh;
  } sizes[] = {{37, 23, 11, 7}, {9, 5, 31, 17}, {2, 3, 5, 9}, {64, 48, 64, 48}, {200, 3, 13, 40}, {3, 1, 2, 1}, {1, 9, 4, 3}};
  for (TResampleFilter f : {rfTriangle, rfHermite, rfBell, rfBSpline, rfLanczos3, rfMitchell, rfNearest, rfLinear, rfBicubic}) {
    for (const Size& s : sizes) {
      SCOPED_TRACE(testing::Message() << "filter " << f << " " << s.sw << "x" << s.sh << " -> " << s.dw << "x" << s.dh);
      // Sharp random content drives the kernels' negative lobes into the clamps.
      TWorkBitmap img = test::Image24(s.sw, s.sh, [&](int, int) {
        // Red is 0 or 255, and blue is 0, 127 or 254.
        return MakeRGB(std::uint8_t(rng() & 1 ? 255 : 0), std::uint8_t(rng()), std::uint8_t(rng() % 3 * 127));
      });
      const TWorkBitmap expect = Reference(img, s.dw, s.dh, f);
      TAlphaMask alpha;
      // Resample works in place; with an empty alpha plane only the colour bytes are compared.
      Resample(img, alpha, s.dw, s.dh, f);
      for (int y = 0; y < s.dh; ++y)
        ASSERT_TRUE(std::equal(img.Row(y), img.Row(y) + 3 * s.dw, expect.Row(y))) << "row " << y;
    }
  }
}

}  // namespace
}  // namespace pictaro
