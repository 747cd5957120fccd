// JPEG decoding against djpeg (the same library's own tool) and the record
// fields the reader sets.
#include <gtest/gtest.h>

#include "imaging/color_profile.h"
#include "imaging/image_component.h"
#include "support/color_difference.h"
#include "support/engine_corpus.h"
#include "support/test_env.h"

namespace pictaro {
namespace {

using namespace test;

const char* const kDjpeg = "/usr/bin/djpeg";

// -rgb and -pnm make djpeg write RGB PNM to standard output, which is what ParsePnm reads. Extra
// options go before the input path, which comes last.
TPixels Djpeg(const std::string& path, const std::vector<std::string>& options) {
  std::vector<std::string> argv{kDjpeg, "-rgb", "-pnm"};
  argv.insert(argv.end(), options.begin(), options.end());
  argv.push_back(path);
  return ParsePnm(RunProgram(argv).Out);
}

// Uses EXPECT rather than ASSERT, so a file that fails is reported and loops over many files keep
// going. Returns c so the call can be used inline.
TImageComponent& Load(TImageComponent& c, const std::string& path) {
  c.LoadFromFile(path);
  EXPECT_FALSE(c.Aborting()) << path << ": " << c.LastError();
  return c;
}

TEST(JpegCorpus, DecodesLikeDjpeg) {
  PICTARO_SKIP_WITHOUT_CORPUS();
  PICTARO_SKIP_WITHOUT_TOOL(kDjpeg);
  TempDir tmp;
  for (const auto& e : ManifestEntries("jpeg")) {
    SCOPED_TRACE(e.Path);
    TImageComponent c;
    Load(c, CorpusDir() + "/" + e.Path);
    EXPECT_EQ(c.Bitmap().Width(), e.Width);
    EXPECT_EQ(c.Bitmap().Height(), e.Height);
    // Colour-space codes 3 and 4 are the four-component files, as the RecordFields cases show.
    if (c.FormatParams().JpegColorSpace >= 3) continue;  // CMYK: see CmykThroughTheStandardProfile
    std::string peerInput = CorpusDir() + "/" + e.Path;
    // The corpus file with 50 leading junk bytes is recognised by its name.
    if (e.Path.find("junk_50") != std::string::npos) {
      // djpeg wants the start marker first; we found it 50 bytes in.
      WriteFile(tmp / "stripped.jpg", ReadFile(peerInput).substr(50));
      peerInput = tmp / "stripped.jpg";
    }
    // An exact match with djpeg's integer DCT is demanded while the record stays at its defaults.
    const TPixels peer = Djpeg(peerInput, {"-dct", "int"});
    EXPECT_EQ(MaxDifference(PixelsOf(c.Bitmap(), nullptr), peer, false), 0);
  }
}

TEST(JpegCorpus, DctMethodAndScaleFollowTheRecord) {
  PICTARO_SKIP_WITHOUT_CORPUS();
  PICTARO_SKIP_WITHOUT_TOOL(kDjpeg);
  const std::string file = CorpusDir() + "/jpeg/size_640x480_for_scaling.jpg";
  struct Case {
    std::uint8_t dct, scale;
    std::vector<std::string> djpeg;
    int width, height, used;
  } cases[] = {
      {1, 1, {"-dct", "fast"}, 640, 480, 1},
      {2, 1, {"-dct", "float"}, 640, 480, 1},
      {0, 2, {"-scale", "1/2"}, 320, 240, 2},
      {0, 3, {"-scale", "1/4"}, 160, 120, 4},
      {0, 4, {"-scale", "1/8"}, 80, 60, 8},
  };
  for (const auto& c : cases) {
    // djpeg[1] is the option's value, such as "float" or "1/4", and labels any failure.
    SCOPED_TRACE(c.djpeg[1]);
    TImageComponent comp;
    comp.FormatParams().JpegDctMethod = c.dct;
    // Scale codes 2, 3 and 4 give divisors 2, 4 and 8, which JpegScaleUsed reports; the full size
    // stays 640 by 480 in every case.
    comp.FormatParams().JpegScale = c.scale;
    Load(comp, file);
    const TFormatParams& p = comp.FormatParams();
    EXPECT_EQ(p.Width, c.width);
    EXPECT_EQ(p.Height, c.height);
    EXPECT_EQ(p.JpegScaleUsed, c.used);
    EXPECT_EQ(p.JpegFullWidth, 640);
    EXPECT_EQ(p.JpegFullHeight, 480);
    EXPECT_EQ(MaxDifference(PixelsOf(comp.Bitmap(), nullptr), Djpeg(file, c.djpeg), false), 0);
  }
}

// Both edges must reach the record's size, or with JpegScaleEitherEdge (a
// picture fitted into that box) one of them.
TEST(JpegCorpus, AutomaticScaleTakesTheSmallestThatCoversTheRecordSize) {
  PICTARO_SKIP_WITHOUT_CORPUS();
  struct Case {
    int w, h;
    bool either;
    int used;
  } cases[] = {{80, 60, false, 8},  {81, 60, false, 4},  {160, 121, false, 2}, {321, 10, false, 1},
               {0, 60, false, 1},   {81, 60, true, 8},   {81, 61, true, 4},    {10, 481, true, 8},
               {321, 241, true, 1}, {161, 121, true, 2}, {0, 60, true, 1}};
  // Traced on the 640-by-480 file: 81 by 60 misses at 1/8 (80 < 81), so 1/4 is used. With either
  // edge allowed, 81 by 60 is met at 1/8 by the height of 60. 321 by 241 is met by neither edge at
  // 1/2 (320, 240), so it falls back to full size.
  for (const auto& c : cases) {
    TImageComponent comp;
    // JpegScale 0 lets the reader choose, using the record's Width and Height as the target; the
    // cases with a zero width expect full size.
    comp.FormatParams().JpegScale = 0;
    comp.FormatParams().Width = c.w;
    comp.FormatParams().Height = c.h;
    comp.FormatParams().JpegScaleEitherEdge = c.either;
    Load(comp, CorpusDir() + "/jpeg/size_640x480_for_scaling.jpg");
    EXPECT_EQ(comp.FormatParams().JpegScaleUsed, c.used) << c.w << "x" << c.h << (c.either ? " either edge" : "");
    // The decoded width follows the divisor, for example 640 / 8 = 80.
    EXPECT_EQ(comp.Bitmap().Width(), 640 / c.used);
  }
}

// CMYK files without a profile of their own are converted through the
// standard CMYK profile; Adobe files store their samples inverted. The
// result is within ΔE2000 1.5 of ImageMagick assigning that profile and
// converting to sRGB.
TEST(JpegCorpus, CmykThroughTheStandardProfile) {
  PICTARO_SKIP_WITHOUT_CORPUS();
  PICTARO_SKIP_WITHOUT_TOOL("/usr/bin/convert");
  const std::string srgb = "/usr/share/color/icc/sRGB.icc";
  if (!FileExists(StandardCmykProfilePath()) || !FileExists(srgb)) GTEST_SKIP() << "colour profiles not installed";
  for (const char* name : {"cmyk_adobe_transform0.jpg", "cmyk_imagemagick_ycck.jpg", "ycck_adobe.jpg"}) {
    SCOPED_TRACE(name);
    const std::string file = CorpusDir() + "/jpeg/" + name;
    TImageComponent c;
    Load(c, file);
    // SamplesPerPixel reports the file's four components even though the bitmap compared below is
    // RGB.
    EXPECT_EQ(c.FormatParams().SamplesPerPixel, 4);
    // The first -profile assigns the CMYK profile and the second converts to sRGB. -depth 8 with
    // ppm:- sends 8-bit PPM to standard output.
    const TPixels peer = ParsePnm(RunProgram({"/usr/bin/convert", file, "-profile", StandardCmykProfilePath(),
                                              "-profile", srgb, "-depth", "8", "ppm:-"})
                                      .Out);
    EXPECT_LE(MaxDeltaE2000(PixelsOf(c.Bitmap(), nullptr), peer), 1.5);
  }
}

TEST(JpegCorpus, RecordFields) {
  PICTARO_SKIP_WITHOUT_CORPUS();
  struct Case {
    const char* file;
    int space, samples, dpiX, dpiY;
    bool progressive;
    std::vector<std::uint8_t> markers;
  } cases[] = {
      {"gray_baseline.jpg", 1, 1, 1, 1, false, {}},
      {"rgb_colourspace.jpg", 0, 3, 1, 1, false, {0xEE}},
      {"baseline_420_q75.jpg", 2, 3, 1, 1, false, {}},
      {"cmyk_adobe_transform0.jpg", 3, 4, 1, 1, false, {0xEE}},
      {"ycck_adobe.jpg", 4, 4, 1, 1, false, {0xEE}},
      {"progressive_gray.jpg", 1, 1, 1, 1, true, {}},
      {"comment_app13_app15.jpg", 2, 3, 1, 1, false, {0xEF, 0xED, 0xFE}},
      {"exif_no_jfif_orient6.jpg", 2, 3, 180, 180, false, {0xE1}},
      {"jfif_1x1_exif_118_per_cm.jpg", 2, 3, 299, 299, false, {0xE1}},
      {"jfif_300x150_dpi.jpg", 2, 3, 300, 150, false, {}},
      {"jfif_dots_per_cm_28.jpg", 2, 3, 71, 71, false, {}},
  };
  // 118 dots per centimetre is 299.72 dpi and is expected as 299; 28 per centimetre (71.12) is
  // expected as 71. In both cases the fraction is dropped.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    TImageComponent comp;
    Load(comp, CorpusDir() + "/jpeg/" + c.file);
    const TFormatParams& p = comp.FormatParams();
    EXPECT_EQ(p.FileType, ftJPEG);
    EXPECT_EQ(p.BitsPerSample, 8);
    EXPECT_EQ(p.JpegColorSpace, c.space);
    EXPECT_EQ(p.SamplesPerPixel, c.samples);
    EXPECT_EQ(p.DpiX, c.dpiX);
    EXPECT_EQ(p.DpiY, c.dpiY);
    EXPECT_EQ(p.JpegProgressive, c.progressive);
    std::vector<std::uint8_t> types;
    for (const auto& m : p.JpegMarkers) types.push_back(m.Type);
    EXPECT_EQ(types, c.markers) << "a leading APP0 is left out";
  }
}

TEST(JpegCorpus, StartSequenceWithinTheFirst100Bytes) {
  PICTARO_SKIP_WITHOUT_CORPUS();
  const std::string jpeg = ReadFile(CorpusDir() + "/jpeg/size_7x13.jpg");
  TempDir tmp;
  // The sequence counts when its first byte lies within the first 100
  // bytes, even if it ends after them (junk 99: bytes 99 to 101).
  for (std::size_t junk : {0, 50, 97, 98, 99, 100, 150}) {
    WriteFile(tmp / "x.jpg", std::string(junk, '\0') + jpeg);
    TImageComponent c;
    // A 3-by-3 bitmap allocated beforehand shows whether a failed load leaves the image alone.
    c.Bitmap().Allocate(3, 3, pf24Bit);
    c.LoadFromFile(tmp / "x.jpg");
    if (junk <= 99) {
      EXPECT_FALSE(c.Aborting()) << junk;
      EXPECT_EQ(c.Bitmap().Width(), 7);
    } else {
      EXPECT_TRUE(c.Aborting()) << junk;
      EXPECT_EQ(c.LastError(), "not a JPEG file: no start marker in the first 100 bytes");
      EXPECT_EQ(c.Bitmap().Width(), 3) << "the image is unchanged";
    }
  }
}

TEST(JpegCorpus, TruncatedFileKeepsTheRowsDecodedSoFar) {
  PICTARO_SKIP_WITHOUT_CORPUS();
  PICTARO_SKIP_WITHOUT_TOOL(kDjpeg);
  const std::string file = CorpusDir() + "/broken/jpeg_truncated_half.jpg";
  TImageComponent c;
  c.LoadFromFile(file);
  EXPECT_TRUE(c.Aborting());
  // The load counts as failed with this exact message, yet the bitmap keeps its full width and the
  // rows decoded before the data ran out.
  EXPECT_EQ(c.LastError(), "truncated JPEG data");
  ASSERT_EQ(c.Bitmap().Width(), 256);
  const TPixels ours = PixelsOf(c.Bitmap(), nullptr), peer = Djpeg(file, {});
  ASSERT_EQ(peer.Width, 256);
  // Only the first 32 rows and the green channel are compared with djpeg's output for the same cut
  // file.
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 256; ++x) ASSERT_EQ(ours.At(x, y).g, peer.At(x, y).g) << x << "," << y;
}

}  // namespace
}  // namespace pictaro
