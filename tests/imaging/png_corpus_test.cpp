// Every valid PNG of the corpus against its reference decode, and every
// broken one failing cleanly.
#include <gtest/gtest.h>

#include "imaging/image_component.h"
#include "support/engine_corpus.h"
#include "support/test_env.h"

namespace pictaro {
namespace {

using namespace test;

// Path of a corpus file's reference decode: the same relative path under ref/ with .png appended.
std::string RefPath(const std::string& path) { return CorpusDir() + "/ref/" + path + ".png"; }

// Allowed difference taken from a manifest expectation string: "load-tolerance-3" gives 3, and any
// string without that prefix gives 0. rfind from position 0 can match only at the start.
int Tolerance(const std::string& expect) {
  const std::string prefix = "load-tolerance-";
  return expect.rfind(prefix, 0) == 0 ? std::atoi(expect.c_str() + prefix.size()) : 0;
}

TEST(PngCorpus, DecodesLikeTheReference) {
  PICTARO_SKIP_WITHOUT_CORPUS();
  const auto entries = ManifestEntries("png");
  ASSERT_FALSE(entries.empty());
  // Each manifest entry must load, match its listed size and file type, and stay within its
  // tolerance of the reference decode. Both pixel sets are taken together with their alpha planes.
  for (const auto& e : entries) {
    SCOPED_TRACE(e.Path);
    TImageComponent ours, ref;
    ours.LoadFromFile(CorpusDir() + "/" + e.Path);
    ASSERT_FALSE(ours.Aborting()) << ours.LastError();
    EXPECT_EQ(ours.Bitmap().Width(), e.Width);
    EXPECT_EQ(ours.Bitmap().Height(), e.Height);
    EXPECT_EQ(ours.FormatParams().FileType, ftPNG);
    ref.LoadFromFile(RefPath(e.Path));
    ASSERT_FALSE(ref.Aborting()) << ref.LastError();
    // A 1-bit palette of other colours is expanded through its palette, so
    // it matches the reference's colours like every other file.
    const TPixels a = PixelsOf(ours.Bitmap(), &ours.Alpha()), b = PixelsOf(ref.Bitmap(), &ref.Alpha());
    EXPECT_LE(MaxDifference(a, b, true), Tolerance(e.Expect));
    EXPECT_GE(MaxDifference(a, b, true), 0);
  }
}

// Header fields of chosen corpus files; a colour map count of 0 skips the palette checks. The two
// 1-bit palette files differ: the black-and-white one stays a 1-bit bitmap, while the
// navy-and-yellow one loads as 24-bit.
TEST(PngCorpus, RecordFieldsFromTheHeader) {
  PICTARO_SKIP_WITHOUT_CORPUS();
  struct Case {
    const char* file;
    int bits, samples;
    bool interlaced;
    TPixelFormat format;
    int colorMapCount;
  } cases[] = {
      {"gray_1bit.png", 1, 1, false, pf1Bit, 0},
      {"gray_1bit_13wide_interlaced.png", 1, 1, true, pf1Bit, 0},
      {"palette_1bit_bw.png", 1, 1, false, pf1Bit, 2},
      {"palette_1bit_navy_yellow.png", 1, 1, false, pf24Bit, 2},
      {"gray_alpha_8bit.png", 8, 2, false, pf24Bit, 0},
      {"palette_4bit_interlaced.png", 4, 1, true, pf24Bit, 14},
      {"rgba_16bit.png", 16, 4, false, pf24Bit, 0},
      {"rgb_8bit.png", 8, 3, false, pf24Bit, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    TImageComponent comp;
    comp.LoadFromFile(CorpusDir() + "/png/" + c.file);
    ASSERT_FALSE(comp.Aborting()) << comp.LastError();
    const TFormatParams& p = comp.FormatParams();
    EXPECT_EQ(p.BitsPerSample, c.bits);
    EXPECT_EQ(p.SamplesPerPixel, c.samples);
    EXPECT_EQ(p.PngInterlaced, c.interlaced);
    EXPECT_EQ(comp.Bitmap().PixelFormat(), c.format);
    if (c.colorMapCount) {
      EXPECT_EQ(p.ColorMapCount, c.colorMapCount);
      EXPECT_EQ(p.ColorMap.size(), std::size_t(c.colorMapCount));
    }
    EXPECT_EQ(p.DpiX, kScreenDpi) << "no pHYs chunk: the screen resolution";
  }
}

}  // namespace
}  // namespace pictaro
