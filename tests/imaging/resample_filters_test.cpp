// The three resampling filters a preset offers (Bell, Lanczos 3, Mitchell)
// against ImageMagick's Quadratic, Lanczos and Mitchell filters on the same
// picture. ImageMagick places pixel centres at (i + 0.5) x scale - 0.5, the
// engine makes the first and last pixel centres coincide; ImageMagick is
// given a picture padded so that both sample the same source positions:
// downscaling 601 -> 201 is ImageMagick's 609 -> 203 less one pixel each
// side, enlarging 101 -> 301 its 101 -> 303 less one pixel each side.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "imaging/resample.h"
#include "support/image_fixtures.h"
#include "support/pixel_diff.h"
#include "support/reference_images.h"
#include "support/test_env.h"
#include "image_builders.h"

namespace pictaro {
namespace {

// Smooth waves, hard-edged blocks and sharp-cornered ramps: every kernel
// leaves its trace. All within 40 … 215, so no overshoot is clipped (where
// the clipping happens differs between two-pass resamplers).
TRGB Pattern(int x, int y) {
  const double wave = 128 + 80 * std::sin(x * 0.35) * std::cos(y * 0.21);
  const int ramp = 40 + std::abs((x * 3 + y * 2) % 350 - 175);
  return MakeRGB(static_cast<std::uint8_t>(wave), (x / 6 + y / 4) % 2 ? 210 : 45, static_cast<std::uint8_t>(ramp));
}

struct TDiff {
  double Mean = 0;
  int Max = 0;
};

// Channel differences over the picture less `margin` pixels at each edge,
// where the engine mirrors and ImageMagick sees its padding.
TDiff Compare(const TWorkBitmap& ours, const test::TRgbaImage& peer, int margin) {
  TDiff d;
  long long sum = 0, count = 0;
  for (int y = margin; y < ours.Height() - margin; ++y)
    for (int x = margin; x < ours.Width() - margin; ++x) {
      std::uint8_t rgb[3];
      test::EnginePixel(ours, x, y, rgb);
      for (int c = 0; c < 3; ++c) {
        const int delta = std::abs(int(rgb[c]) - int(peer.At(x, y)[c]));
        sum += delta;
        ++count;
        d.Max = std::max(d.Max, delta);
      }
    }
  d.Mean = count ? double(sum) / double(count) : 0;
  return d;
}

struct TGeometry {
  const char* Name;
  int SourceW, SourceH, Pad;  // the engine's source; ImageMagick's has Pad more on each side
  int DestW, DestH;
  int PeerW, PeerH;  // ImageMagick's size before one pixel is cut from each side
  int Margin;
  int Tolerance;  // largest channel difference allowed against the matching filter
};

TEST(ResampleFilters, EachMatchesImageMagicksFilterAndDiffersFromTheOthers) {
  PICTARO_SKIP_WITHOUT_TOOL("/usr/bin/convert");
  test::TempDir dir;
  const TResampleFilter ours[] = {rfBell, rfLanczos3, rfMitchell};
  const char* const theirs[] = {"Quadratic", "Lanczos", "Mitchell"};
  const TGeometry geometries[] = {
      {"down", 601, 301, 4, 201, 101, 203, 103, 4, 3},
      {"up", 101, 51, 0, 301, 151, 303, 153, 6, 3},
  };
  for (const TGeometry& g : geometries) {
    SCOPED_TRACE(g.Name);
    const std::string padded = dir / (std::string(g.Name) + ".png");
    test::SaveImage(test::Image24(g.SourceW + 2 * g.Pad, g.SourceH + 2 * g.Pad, Pattern), padded);
    test::TRgbaImage peers[3];
    for (int i = 0; i < 3; ++i) {
      const std::string out = dir / (std::string(g.Name) + theirs[i] + ".png");
      const std::string size = std::to_string(g.PeerW) + "x" + std::to_string(g.PeerH) + "!";
      const std::string crop = std::to_string(g.DestW) + "x" + std::to_string(g.DestH) + "+1+1";
      test::RunResult r = test::RunProgram(
          {"/usr/bin/convert", padded, "-filter", theirs[i], "-resize", size, "-crop", crop, "+repage", out});
      ASSERT_EQ(r.ExitCode, 0) << r.Err;
      ASSERT_EQ(test::DecodeWithImageMagick(out, peers[i]), "");
    }
    TWorkBitmap results[3];
    for (int i = 0; i < 3; ++i) {
      results[i] = test::Image24(g.SourceW, g.SourceH, [&](int x, int y) { return Pattern(x + g.Pad, y + g.Pad); });
      TAlphaMask alpha;
      ASSERT_EQ(Resample(results[i], alpha, g.DestW, g.DestH, ours[i]), "");
    }
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(theirs[i]);
      const TDiff own = Compare(results[i], peers[i], g.Margin);
      EXPECT_LE(own.Max, g.Tolerance) << own.Mean;
      EXPECT_LT(own.Mean, 1.0);
      for (int j = 0; j < 3; ++j) {
        if (j == i) continue;
        const TDiff other = Compare(results[i], peers[j], g.Margin);
        EXPECT_GT(other.Mean, 2 * own.Mean) << "nearer to " << theirs[j];
        EXPECT_GT(other.Max, 12) << "hardly differs from " << theirs[j];
        EXPECT_GT(Compare(results[i], test::ToRgba(results[j], TAlphaMask{}), 0).Max, 12) << "ours against ours";
      }
    }
  }
}

}  // namespace
}  // namespace pictaro
