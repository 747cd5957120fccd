// Every GIF, BMP and PCX file of the corpus, valid or broken, against what
// its manifest line expects: valid files decode to the pixels of their
// reference, broken ones fail cleanly.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <string>

#include "base/file_error.h"
#include "imaging/image_component.h"
#include "support/reference_images.h"
#include "support/test_env.h"

namespace pictaro {
namespace {

using test::TManifestEntry;
using test::TRgbaImage;

bool IsOurs(const TManifestEntry& e) { return e.Format == "GIF" || e.Format == "BMP" || e.Format == "PCX"; }

struct TRect {
  int X0, Y0, X1, Y1;  // inclusive
  bool Contains(int x, int y) const { return x >= X0 && x <= X1 && y >= Y0 && y <= Y1; }
};

// Pixels the run-length data of these files never codes (from their notes).
std::vector<TRect> Gaps(const std::string& path) {
  if (path == "bmp/4bit_rle4_delta_eol.bmp") return {{10, 48, 29, 48}, {40, 20, 119, 20}};
  if (path == "bmp/8bit_rle8_delta.bmp") return {{50, 60, 159, 60}, {0, 59, 159, 59}, {0, 58, 59, 58}};
  return {};
}

// The part of a picture at (x0, y0) of the given size.
TRgbaImage Crop(const TRgbaImage& image, int x0, int y0, int w, int h) {
  TRgbaImage out;
  out.Width = w;
  out.Height = h;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::uint8_t* p = image.At(x0 + x, y0 + y);
      out.Pixels.insert(out.Pixels.end(), p, p + 4);
    }
  return out;
}

// Compares the engine's decode with the reference under the manifest's rule.
// "load-frame-at-X-Y": the reference is the first frame alone, which the
// engine shows at (X, Y) on the larger screen.
void ComparePixels(const TManifestEntry& e, TImageComponent& c, const TRgbaImage& ref) {
  TRgbaImage ours = test::ToRgba(c.Bitmap(), c.Alpha());
  if (e.Expect.rfind("load-frame-at-", 0) == 0) {
    int x0 = 0, y0 = 0;
    ASSERT_EQ(std::sscanf(e.Expect.c_str(), "load-frame-at-%d-%d", &x0, &y0), 2) << e.Expect;
    ASSERT_GE(ours.Width, x0 + ref.Width) << e.Path;
    ASSERT_GE(ours.Height, y0 + ref.Height) << e.Path;
    ours = Crop(ours, x0, y0, ref.Width, ref.Height);
  }
  ASSERT_EQ(ours.Width, ref.Width) << e.Path;
  ASSERT_EQ(ours.Height, ref.Height) << e.Path;
  int tolerance = 0;
  if (e.Expect.rfind("load-tolerance-", 0) == 0) tolerance = std::atoi(e.Expect.c_str() + 15);
  const bool bw = e.Expect == "load-1bit-bw";
  const bool rgbOnly = e.Expect == "load-rgb-only" || e.Format != "GIF";
  const auto gaps = Gaps(e.Path);
  const auto& map = c.IO().FormatParams.ColorMap;
  int bad = 0;
  for (int y = 0; y < ref.Height && bad < 5; ++y) {
    for (int x = 0; x < ref.Width && bad < 5; ++x) {
      bool inGap = false;
      for (const auto& g : gaps) inGap = inGap || g.Contains(x, y);
      if (inGap) continue;
      const std::uint8_t* r = ref.At(x, y);
      const std::uint8_t* o = ours.At(x, y);
      std::uint8_t expect[4] = {r[0], r[1], r[2], r[3]};
      if (bw) {  // the engine reads the bits: entry 1 of the palette is white
        ASSERT_EQ(map.size(), 2u) << e.Path;
        const bool white = r[0] == map[1].r && r[1] == map[1].g && r[2] == map[1].b;
        expect[0] = expect[1] = expect[2] = white ? 255 : 0;
      }
      if (!rgbOnly && o[3] != expect[3]) {
        ADD_FAILURE() << e.Path << " alpha at " << x << "," << y << ": " << int(o[3]) << " expected " << int(expect[3]);
        ++bad;
      }
      if (expect[3] == 0) continue;  // the colour of a transparent pixel is not fixed
      for (int ch = 0; ch < 3; ++ch) {
        if (std::abs(int(o[ch]) - int(expect[ch])) > tolerance) {
          ADD_FAILURE() << e.Path << " channel " << ch << " at " << x << "," << y << ": " << int(o[ch])
                        << " expected " << int(expect[ch]);
          ++bad;
          break;
        }
      }
    }
  }
}

// A component holding a 3x3 picture, to see whether a failed load keeps it.
void PutSentinel(TImageComponent& c) {
  c.Bitmap().Allocate(3, 3, pf24Bit);
  c.Bitmap().SetPixel(1, 1, MakeRGB(1, 2, 3));
}

bool IsSentinel(const TImageComponent& c) {
  return c.Bitmap().Width() == 3 && c.Bitmap().Height() == 3 && c.Bitmap().PixelFormat() == pf24Bit &&
         c.Bitmap().PixelAt(1, 1) == MakeRGB(1, 2, 3);
}

// Where the manifest leaves the outcome open ("any"), this engine decodes
// top-down BMPs and refuses what it cannot decode completely. A 1-bit BMP
// keeps its palette colours, and a first GIF frame smaller than the screen
// is shown on the screen at its position. Codes that go on after the table
// is full (a deferred clear) decode as giflib decodes them.
std::string OurExpectation(const TManifestEntry& e) {
  static const std::pair<const char*, const char*> kFixed[] = {
      {"bmp/1bit_two_colours.bmp", "load"},
      {"gif/first_frame_offset_local_table.gif", "load-frame-at-30-12"},
      {"broken/gif_deferred_clear.gif", "load-like-gif2rgb"},
      {"bmp/24bit_top_down.bmp", "load"},
      {"bmp/8bit_top_down.bmp", "load"},
      {"broken/bmp_bitcount_7.bmp", "abort"},
      {"broken/bmp_zero_width.bmp", "abort"},
      {"broken/gif_zero_width.gif", "abort"},
      {"broken/pcx_zero_width.pcx", "abort"},
      {"broken/pcx_truncated.pcx", "abort-partial"},
      {"pcx/1bit_2plane_unsupported.pcx", "abort-partial"},
      {"pcx/2bit_1plane_unsupported.pcx", "abort-partial"},
      {"pcx/8bit_4plane_rgba_unsupported.pcx", "abort-partial"},
  };
  for (const auto& [path, expect] : kFixed)
    if (e.Path == path) return expect;
  return e.Expect;
}

std::vector<TManifestEntry> OurFiles() {
  std::vector<TManifestEntry> files;
  for (auto e : test::ReadCorpusManifest()) {
    if (!IsOurs(e)) continue;
    e.Expect = OurExpectation(e);
    files.push_back(e);
  }
  return files;
}

class CorpusGifBmpPcx : public testing::TestWithParam<TManifestEntry> {};

TEST_P(CorpusGifBmpPcx, MeetsItsExpectation) {
  PICTARO_SKIP_WITHOUT_TOOL("/usr/bin/convert");
  const TManifestEntry& e = GetParam();
  const std::string path = test::CorpusDir() + "/" + e.Path;
  TImageComponent c;
  PutSentinel(c);
  ASSERT_NO_THROW(c.LoadFromFile(path));
  if (e.Expect == "any") return;
  if (e.Expect.rfind("abort", 0) == 0) {
    EXPECT_TRUE(c.Aborting()) << "loaded";
    EXPECT_FALSE(c.LastError().empty());
    if (e.Expect == "abort") {
      EXPECT_TRUE(IsSentinel(c)) << "image changed";
    }
    return;
  }
  ASSERT_FALSE(c.Aborting()) << c.LastError();
  TRgbaImage ref;
  if (e.Expect == "load-like-gif2rgb") {
    PICTARO_SKIP_WITHOUT_TOOL("/usr/bin/gif2rgb");
    ASSERT_EQ(test::DecodeWithGif2Rgb(path, c.Bitmap().Width(), c.Bitmap().Height(), ref), "");
    ComparePixels(e, c, ref);
    return;
  }
  ASSERT_EQ(test::DecodeWithImageMagick(test::CorpusDir() + "/ref/" + e.Path + ".png", ref), "");
  ComparePixels(e, c, ref);
}

std::string FileTestName(const testing::TestParamInfo<TManifestEntry>& info) {
  std::string name;
  for (char ch : info.param.Path) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Files, CorpusGifBmpPcx, testing::ValuesIn(OurFiles()), FileTestName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(CorpusGifBmpPcx);

TEST(CorpusGifBmpPcxManifest, ListsTheFiles) {
  PICTARO_SKIP_WITHOUT_CORPUS();
  EXPECT_GT(OurFiles().size(), 80u);
}

}  // namespace
}  // namespace pictaro
