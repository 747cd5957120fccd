// Resampling rows as they are decoded against resampling the whole picture:
// the same bytes for every filter, size, mirror and kind of alpha plane.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "image_builders.h"
#include "imaging/orient.h"
#include "imaging/resample.h"

namespace pictaro {
namespace {

// None passes no plane. Opaque passes a plane marked full but sends no alpha rows. Varied sends
// random alpha rows.
enum class TAlphaKind { None, Opaque, Varied };

struct TCase {
  int sw, sh, dw, dh;
};

// Feeds `img` (and `alpha`) row by row, top to bottom, into a sink planned
// for dw x dh with the mirrors of `orientation` (1 … 4).
bool Stream(const TWorkBitmap& img, const TAlphaMask& alpha, TAlphaKind kind, int dw, int dh, int orientation,
            TResampleFilter f, TWorkBitmap& out, TAlphaMask& outAlpha) {
  // The plan callback ignores what it is told about the picture and always asks for dw x dh.
  TResampleSink sink(f, [&](const TFormatParams&, int, int) {
    TStreamPlan plan;
    plan.Width = dw;
    plan.Height = dh;
    // Orientation 2 mirrors horizontally, 4 mirrors vertically, and 3 mirrors both ways, which is
    // a half turn.
    plan.MirrorX = orientation == 2 || orientation == 3;
    plan.MirrorY = orientation == 3 || orientation == 4;
    return std::optional<TStreamPlan>(plan);
  });
  // Begin returning false means the sink declined. The last argument says whether an alpha plane
  // will follow.
  if (!sink.Begin(TFormatParams{}, img.Width(), img.Height(), kind != TAlphaKind::None)) return false;
  // An opaque plane sends no rows, only the promise of a plane given to Begin.
  for (int y = 0; y < img.Height(); ++y) sink.Row(y, img.Row(y), kind == TAlphaKind::Varied ? alpha.Row(y) : nullptr);
  sink.Finish(out, outAlpha);
  return true;
}

TEST(ResampleStream, GivesTheBytesOfTheWholePicturePath) {
  // A fixed seed makes a failing case repeat.
  std::mt19937 rng(11);
  // No case makes either edge larger than the source, because the sink declines any size that
  // grows.
  const TCase cases[] = {{37, 23, 11, 7}, {101, 67, 100, 66}, {64, 48, 63, 48}, {9, 300, 9, 17},
                         {513, 3, 40, 1},  {2, 2, 1, 1},       {1, 40, 1, 7},    {255, 191, 128, 96}};
  for (TResampleFilter f : {rfTriangle, rfHermite, rfBell, rfBSpline, rfLanczos3, rfMitchell, rfNearest, rfLinear,
                            rfFastLinear, rfBilinear, rfBicubic}) {
    for (const TCase& c : cases) {
      for (TAlphaKind kind : {TAlphaKind::None, TAlphaKind::Opaque, TAlphaKind::Varied}) {
        for (int orientation = 1; orientation <= 4; ++orientation) {
          SCOPED_TRACE(testing::Message() << "filter " << f << " " << c.sw << "x" << c.sh << " -> " << c.dw << "x"
                                          << c.dh << " alpha " << int(kind) << " orientation " << orientation);
          // Sharp random content drives the kernels' negative lobes into the clamps.
          const TWorkBitmap img = test::Image24(c.sw, c.sh, [&](int, int) {
            // Red is 0 or 255, and blue is 0, 127 or 254.
            return MakeRGB(std::uint8_t(rng() & 1 ? 255 : 0), std::uint8_t(rng()), std::uint8_t(rng() % 3 * 127));
          });
          TAlphaMask alpha;
          if (kind != TAlphaKind::None) {
            alpha.Allocate(c.sw, c.sh);
            if (kind == TAlphaKind::Varied)
              for (std::uint8_t& a : alpha.Data) a = rng() % 4 ? std::uint8_t(rng()) : 255;
            // Only the opaque plane is marked full; a varied plane is not.
            alpha.Full = kind == TAlphaKind::Opaque;
          }
          TWorkBitmap streamed;
          TAlphaMask streamedAlpha;
          ASSERT_TRUE(Stream(img, alpha, kind, c.dw, c.dh, orientation, f, streamed, streamedAlpha));

          TWorkBitmap whole = img;
          TAlphaMask wholeAlpha = alpha;
          // The whole-picture path mirrors first and resamples afterwards, so the sink's mirrors
          // must give the same bytes as that order.
          ApplyOrientation(whole, wholeAlpha, orientation);
          ASSERT_EQ(Resample(whole, wholeAlpha, c.dw, c.dh, f), "");
          ASSERT_EQ(streamed.Width(), whole.Width());
          ASSERT_EQ(streamed.Height(), whole.Height());
          // Streamed output is 24-bit whatever the filter.
          ASSERT_EQ(streamed.PixelFormat(), pf24Bit);
          for (int y = 0; y < whole.Height(); ++y)
            ASSERT_TRUE(std::equal(whole.Row(y), whole.Row(y) + 3 * c.dw, streamed.Row(y))) << "row " << y;
          // The alpha values and the full flag must match as well.
          EXPECT_EQ(streamedAlpha.Data, wholeAlpha.Data);
          EXPECT_EQ(streamedAlpha.Full, wholeAlpha.Full);
        }
      }
    }
  }
}

// The sink declines what it cannot make smaller or what Resample would
// refuse, so the reader decodes the picture whole and the usual path runs.
TEST(ResampleStream, DeclinesPicturesThatDoNotGetSmaller) {
  const TWorkBitmap img = test::Image24(40, 30, [](int x, int y) { return MakeRGB(std::uint8_t(x), std::uint8_t(y), 9); });
  struct TRefusal {
    int dw, dh;
    TResampleFilter f;
    std::int64_t maxPixels;
  } refusals[] = {{40, 30, rfBell, 0}, {41, 30, rfBell, 0}, {20, 31, rfBell, 0}, {20, 15, rfNone, 0},
                  {-1, -1, rfBell, 0}, {20, 15, rfBell, 100}};
  for (const TRefusal& r : refusals) {
    SCOPED_TRACE(testing::Message() << r.dw << "x" << r.dh << " filter " << r.f);
    TLimits limits;
    // Zero leaves the default limits in place.
    if (r.maxPixels) limits.MaxPixels = r.maxPixels;
    TResampleSink sink(r.f, [&](const TFormatParams&, int, int) {
      TStreamPlan plan;
      plan.Width = r.dw;
      plan.Height = r.dh;
      return std::optional<TStreamPlan>(plan);
    }, limits);
    EXPECT_FALSE(sink.Begin(TFormatParams{}, img.Width(), img.Height(), false));
    // A declined sink has taken nothing, so the reader decodes the picture whole.
    EXPECT_FALSE(sink.Taken());
  }
  // A callback that returns no plan also makes the sink decline.
  TResampleSink none(rfBell, [](const TFormatParams&, int, int) { return std::optional<TStreamPlan>(); });
  EXPECT_FALSE(none.Begin(TFormatParams{}, img.Width(), img.Height(), false));
  // Proportional sizes resolve as Resample resolves them.
  TResampleSink open(rfBell, [](const TFormatParams&, int, int) {
    TStreamPlan plan;
    plan.Height = 10;
    return std::optional<TStreamPlan>(plan);
  });
  // Width is left unset, so it follows the source proportion: 40 x 10 / 30 = 13.3 gives 13. Plan
  // reports the resolved size.
  ASSERT_TRUE(open.Begin(TFormatParams{}, img.Width(), img.Height(), false));
  EXPECT_EQ(open.Plan().Width, 13);
  EXPECT_EQ(open.Plan().Height, 10);
}

}  // namespace
}  // namespace pictaro
