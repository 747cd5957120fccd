// The TIFF writer: every file it writes is checked by libtiff's own tools
// (tiffinfo without warnings, tiff2rgba pixels) and read back by our reader.
#include <gtest/gtest.h>

#include <cstring>

#include "imaging/color_profile.h"
#include "imaging/formats/tiff_ifd.h"
#include "imaging/formats/tiff_metadata.h"
#include "imaging/formats/tiff_tags.h"
#include "imaging/image_component.h"
#include "support/color_difference.h"
#include "support/pixel_diff.h"
#include "support/test_env.h"
#include "tiff_builder.h"
#include "tiff_test_images.h"

namespace pictaro {
namespace {


// Selects which test picture MakeSource returns.
enum class Source { Photo, Gray, Scan };

// One write layout: the record values set in FormatParams before saving, what tiffinfo must
// report, and how closely the pixels must match the source.
struct WriteCase {
  const char* Name;
  Source Image;
  int Bits;              // record BitsPerSample before the save
  int Samples;           // record SamplesPerPixel
  int Photometric;       // record TiffPhotometric
  int Compression;       // record TiffCompression
  // Unused slots are nullptr and are skipped by the test.
  const char* Expect[3];  // lines tiffinfo must print
  int Tolerance;         // tiff2rgba pixels against the source (JPEG: the mean); -1: our read-back only
};

void PrintTo(const WriteCase& wc, std::ostream* os) { *os << wc.Name; }

// Any value other than Photo or Gray yields the 333x120 scan.
TWorkBitmap MakeSource(Source s) {
  switch (s) {
    case Source::Photo: return test::MakePhoto(203, 61);
    case Source::Gray: return test::MakeGray(97, 40);
    default: return test::MakeScan(333, 120);
  }
}

// The record codes pair with tiffinfo's names in the Expect lines. For photometric: 0
// min-is-white, 1 min-is-black, 2 RGB, 3 palette, 5 separated, 6 YCbCr. For compression: 0 none, 1
// CCITT RLE, 2 and 3 Group 3, 4 Group 4, 5 LZW, 7 JPEG, 8 PackBits. Several cases check that the
// writer overrides the record, for example bilevel_mh asks for min-is-black yet must come out
// min-is-white, and Group 4 on an 8-bit gray ramp must come out uncompressed.
const WriteCase kCases[] = {
    {"rgb_none", Source::Photo, 8, 3, 2, 0,
     {"Compression Scheme: None", "Photometric Interpretation: RGB", "Bits/Sample: 8"}, 0},
    {"rgb_lzw_predictor", Source::Photo, 8, 3, 2, 5,
     {"Compression Scheme: LZW", "Predictor: horizontal differencing", "Samples/Pixel: 3"}, 0},
    {"rgb_packbits", Source::Photo, 8, 3, 2, 8, {"Compression Scheme: PackBits", "Rows/Strip: 61", nullptr}, 0},
    {"rgb_jpeg", Source::Photo, 8, 3, 6, 7,
     {"Compression Scheme: JPEG", "Photometric Interpretation: YCbCr", nullptr}, 10},  // libjpeg q80: 9.2
    {"rgb_from_16bit", Source::Photo, 16, 3, 2, 0, {"Bits/Sample: 8", nullptr, nullptr}, 0},
    {"cmyk", Source::Photo, 8, 4, 5, 0, {"Photometric Interpretation: separated", "Samples/Pixel: 4", nullptr}, -1},
    {"palette4", Source::Photo, 4, 1, 3, 0, {"Photometric Interpretation: palette", "Bits/Sample: 4", nullptr}, -1},
    {"palette8_lzw", Source::Photo, 8, 1, 3, 5,
     {"Photometric Interpretation: palette", "Compression Scheme: LZW", nullptr}, -1},
    {"palette2_packbits", Source::Photo, 2, 1, 3, 8, {"Bits/Sample: 2", "Compression Scheme: PackBits", nullptr}, -1},
    {"gray_ramp", Source::Gray, 8, 1, 1, 0,
     {"Photometric Interpretation: min-is-black", "Bits/Sample: 8", "Samples/Pixel: 1"}, 0},
    {"gray_ramp_ccitt_becomes_none", Source::Gray, 8, 1, 0, 4, {"Compression Scheme: None", nullptr, nullptr}, 0},
    {"gray_alpha_as_luminance", Source::Gray, 8, 2, 1, 0, {"Photometric Interpretation: min-is-black", nullptr, nullptr}, 0},
    {"cielab_as_rgb", Source::Photo, 8, 3, 7, 0, {"Photometric Interpretation: RGB", nullptr, nullptr}, 0},
    {"bilevel_none_miniswhite", Source::Scan, 1, 1, 0, 0,
     {"Photometric Interpretation: min-is-white", "Compression Scheme: None", nullptr}, 0},
    {"bilevel_none_minisblack", Source::Scan, 1, 1, 1, 0, {"Photometric Interpretation: min-is-black", nullptr, nullptr}, 0},
    {"bilevel_declared_rgb", Source::Scan, 1, 1, 2, 0, {"Photometric Interpretation: min-is-black", nullptr, nullptr}, 0},
    {"bilevel_mh", Source::Scan, 1, 1, 1, 1,
     {"Compression Scheme: CCITT RLE", "Photometric Interpretation: min-is-white", nullptr}, 0},
    {"bilevel_g3_1d", Source::Scan, 1, 1, 1, 2, {"Compression Scheme: CCITT Group 3", "Group 3 Options: (0 = 0x0)", nullptr}, 0},
    {"bilevel_g3_2d", Source::Scan, 1, 1, 0, 3, {"Compression Scheme: CCITT Group 3", "2-d encoding", nullptr}, 0},
    {"bilevel_g4", Source::Scan, 1, 1, 0, 4, {"Compression Scheme: CCITT Group 4", nullptr, nullptr}, 0},
    {"bilevel_lzw", Source::Scan, 1, 1, 0, 5, {"Compression Scheme: LZW", nullptr, nullptr}, 0},
    {"bilevel_packbits", Source::Scan, 1, 1, 1, 8, {"Compression Scheme: PackBits", nullptr, nullptr}, 0},
    {"photo_to_bilevel_g4", Source::Photo, 1, 1, 0, 4, {"Compression Scheme: CCITT Group 4", "Bits/Sample: 1", nullptr}, -1},
};

// The fixture adds nothing; each test gets its case through GetParam.
class TiffWrite : public ::testing::TestWithParam<WriteCase> {};

// ImageMagick assigns the standard CMYK profile, converts the file to sRGB and prints an 8-bit PPM
// to stdout. Our decoded pixels must match it within a CIEDE2000 difference of 1.5. When a tool or
// profile is missing, the skip marks the test as skipped and returns from this helper.
void ExpectCmykMatchesImageMagick(const TWorkBitmap& ours, const std::string& path) {
  const std::string srgb = "/usr/share/color/icc/sRGB.icc";
  if (!test::FileExists("/usr/bin/convert") || !test::FileExists(StandardCmykProfilePath()) || !test::FileExists(srgb))
    GTEST_SKIP() << "ImageMagick or the colour profiles are not installed";
  auto peer = test::RunProgram({"/usr/bin/convert", path, "-profile", StandardCmykProfilePath(), "-profile", srgb,
                                "-depth", "8", "ppm:-"});
  ASSERT_EQ(peer.ExitCode, 0) << peer.Err;
  EXPECT_LE(test::MaxDeltaE2000(test::PixelsOf(ours, nullptr), test::ParsePnm(peer.Out)), 1.5);
}

// Reads a file back through a fresh component.
struct ReadBack {
  // The component is loaded by the constructor, so callers must check Aborting themselves.
  TImageComponent Component;
  explicit ReadBack(const std::string& path) { Component.LoadFromFile(path); }
};

TEST_P(TiffWrite, LibtiffAcceptsAndDecodesWhatWeWrite) {
  PICTARO_SKIP_WITHOUT_TOOL("/usr/bin/tiffinfo");
  PICTARO_SKIP_WITHOUT_TOOL("/usr/bin/tiff2rgba");
  PICTARO_SKIP_WITHOUT_TOOL("/usr/bin/python3");
  const WriteCase& wc = GetParam();
  test::TempDir dir;
  const std::string path = dir / (std::string(wc.Name) + ".tif");

  // Every record field the case names is set before SaveToFileTIFF, which chooses the layout from
  // these fields.
  TImageComponent c;
  c.Bitmap() = MakeSource(wc.Image);
  TFormatParams& p = c.FormatParams();
  p.BitsPerSample = wc.Bits;
  p.SamplesPerPixel = wc.Samples;
  p.TiffPhotometric = std::uint8_t(wc.Photometric);
  p.TiffCompression = std::uint8_t(wc.Compression);
  p.TiffDocumentName = "doc";
  c.SaveToFileTIFF(path);
  ASSERT_FALSE(c.Aborting()) << c.LastError();

  // tiffinfo must exit cleanly and write nothing at all to stderr, so even a warning about the
  // file fails the case.
  auto info = test::RunProgram({"/usr/bin/tiffinfo", "-D", path});
  EXPECT_EQ(info.ExitCode, 0);
  EXPECT_EQ(info.Err, "") << "tiffinfo complains";
  // Each expected line need only appear as a substring of tiffinfo's output.
  for (const char* line : wc.Expect) {
    if (line) {
      EXPECT_NE(info.Out.find(line), std::string::npos) << "missing \"" << line << "\" in\n" << info.Out;
    }
  }

  ReadBack ours(path);
  ASSERT_FALSE(ours.Component.Aborting()) << ours.Component.LastError();
  const std::string rgba = dir / "peer.tif";
  auto conv = test::RunProgram({"/usr/bin/tiff2rgba", "-c", "none", "-n", path, rgba});
  ASSERT_EQ(conv.ExitCode, 0) << conv.Err;
  test::TRgbaImage peer;
  // DecodeWithPil returns an error text, which is empty on success.
  ASSERT_EQ(test::DecodeWithPil(rgba, peer), "");

  // Photometric 5 is CMYK; its pixels are checked against ImageMagick instead, and the test stops
  // there.
  if (wc.Photometric == 5) {
    // CMYK is written in the standard CMYK space and read through that
    // profile; tiff2rgba knows no profiles, so ImageMagick assigning the
    // profile and converting to sRGB is the peer.
    ExpectCmykMatchesImageMagick(ours.Component.Bitmap(), path);
    return;
  }
  // libtiff sees what our reader sees (JPEG decoders may round apart).
  test::PixelDiff same = test::ComparePixels(ours.Component.Bitmap(), peer);
  // Compression 7 is JPEG, where the two decoders may differ by up to 2. For every other
  // compression, libtiff and our reader must agree exactly.
  EXPECT_LE(same.MaxDelta, wc.Compression == 7 ? 2 : 0)
      << same.Differing << " pixels differ, first " << same.FirstDifference;
  // Cases with Tolerance -1 (the palette cases and the photo reduced to bilevel) stop after the
  // libtiff comparison.
  if (wc.Tolerance < 0) return;
  // And both see the source.
  TWorkBitmap source = MakeSource(wc.Image);
  // Only the width is asserted here.
  ASSERT_EQ(ours.Component.Bitmap().Width(), source.Width());
  if (wc.Compression == 7) {
    // For JPEG only the mean difference from the source is bounded, and it must be strictly below
    // Tolerance.
    EXPECT_LT(test::ComparePixels(source, peer).MeanDelta, wc.Tolerance);
    return;
  }
  for (int y = 0; y < source.Height(); ++y)
    for (int x = 0; x < source.Width(); ++x) {
      std::uint8_t a[3];
      // EnginePixel gives the source pixel as three bytes, which are compared channel by channel
      // with tiff2rgba's pixel. The first channel beyond Tolerance ends the test with its
      // coordinates.
      test::EnginePixel(source, x, y, a);
      const std::uint8_t* b = peer.At(x, y);
      for (int k = 0; k < 3; ++k)
        ASSERT_LE(std::abs(int(a[k]) - int(b[k])), wc.Tolerance) << "(" << x << ", " << y << ")";
    }
}

// A CMYK TIFF is written in the standard CMYK space, the one the reader
// assumes for CMYK without a profile: colours inside the press gamut come
// back as they were.
TEST(TiffWriteCmyk, ColoursInsideThePressGamutComeBack) {
  // The colours stay muted: red runs from 100 to 195, green from 110 to 173, and blue falls from
  // 170 to 92 (170 - 95/2 - 63/2 at the far corner), all inside the press gamut.
  TWorkBitmap muted;
  muted.Allocate(96, 64, pf24Bit);
  for (int y = 0; y < muted.Height(); ++y)
    for (int x = 0; x < muted.Width(); ++x)
      muted.SetPixel(x, y, MakeRGB(std::uint8_t(100 + x), std::uint8_t(110 + y), std::uint8_t(170 - x / 2 - y / 2)));
  test::TempDir dir;
  TImageComponent c;
  c.Bitmap() = muted;
  // Only photometric 5 and 4 samples are set; bits and compression keep the fresh component's
  // defaults.
  c.FormatParams().TiffPhotometric = 5;
  c.FormatParams().SamplesPerPixel = 4;
  c.SaveToFileTIFF(dir / "cmyk.tif");
  ASSERT_FALSE(c.Aborting()) << c.LastError();
  ReadBack back(dir / "cmyk.tif");
  ASSERT_FALSE(back.Component.Aborting()) << back.Component.LastError();
  EXPECT_EQ(back.Component.FormatParams().SamplesPerPixel, 4);
  // The reread bitmap is compared with the original as colours, not bytes, so round-trip rounding
  // through the CMYK profile is allowed up to a CIEDE2000 difference of 2.
  const double worst = test::MaxDeltaE2000(test::PixelsOf(back.Component.Bitmap(), nullptr), test::PixelsOf(muted, nullptr));
  EXPECT_LE(worst, 2.0);
}

INSTANTIATE_TEST_SUITE_P(Layouts, TiffWrite, ::testing::ValuesIn(kCases),
                         [](const auto& param) { return std::string(param.param.Name); });

}  // namespace
}  // namespace pictaro

namespace pictaro {
namespace {

// The strip of a single-strip TIFF file.
std::vector<std::uint8_t> StripBytes(const std::string& path) {
  // Parses the file with our TIFF parser, expects exactly one directory with one strip, and copies
  // that strip's bytes out using its StripOffsets and StripByteCounts entries.
  std::string bytes = test::ReadFile(path);
  std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  tiff::TTiffFile file;
  EXPECT_FALSE(file.Open(data).Failed());
  auto chain = file.DirectoryChain();
  EXPECT_EQ(chain.size(), 1u);
  tiff::TDirectory dir = file.ReadDirectory(chain.at(0));
  EXPECT_EQ(dir.Count(tiff::tagStripOffsets), 1u);
  std::uint32_t offset = dir.UInt(tiff::tagStripOffsets, 0);
  std::uint32_t count = dir.UInt(tiff::tagStripByteCounts, 0);
  // Checks that the strip lies inside the file before its bytes are copied.
  EXPECT_TRUE(file.Contains(offset, count));
  return std::vector<std::uint8_t>(data.begin() + offset, data.begin() + offset + count);
}

// Checks that our Group 4 coding of a 1728x1100 scan is bit-exact: libtiff decodes it to the same
// pixels, and libtiff re-encodes those pixels to the identical byte stream.
TEST(TiffWriteG4, PageSurvivesLibtiffBothWaysByteForByte) {
  PICTARO_SKIP_WITHOUT_TOOL("/usr/bin/tiffcp");
  PICTARO_SKIP_WITHOUT_TOOL("/usr/bin/python3");
  test::TempDir dir;
  TImageComponent c;
  c.Bitmap() = test::MakeScan(1728, 1100);
  c.FormatParams().BitsPerSample = 1;
  c.FormatParams().SamplesPerPixel = 1;
  c.FormatParams().TiffCompression = 4;
  const std::string ours = dir / "ours.tif";
  c.SaveToFileTIFF(ours);
  ASSERT_FALSE(c.Aborting()) << c.LastError();

  // libtiff decodes our Group 4 data to the page...
  const std::string raw = dir / "raw.tif";
  // RowsPerStrip 100000 exceeds the 1100 rows, so each file has the single strip that StripBytes
  // requires.
  auto r = test::RunProgram({"/usr/bin/tiffcp", "-c", "none", "-r", "100000", ours, raw});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(r.Err, "");
  test::TRgbaImage page;
  ASSERT_EQ(test::DecodeWithPil(raw, page), "");
  // The raw file must hold exactly the pixels we encoded.
  EXPECT_EQ(test::ComparePixels(c.Bitmap(), page).Differing, 0);

  // ...and codes the page again to exactly our bytes.
  const std::string again = dir / "again.tif";
  // Re-encodes the decoded page as Group 4 with the same single-strip layout, so the two strips
  // can be compared directly.
  r = test::RunProgram({"/usr/bin/tiffcp", "-c", "g4", "-r", "100000", raw, again});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  std::vector<std::uint8_t> ourStrip = StripBytes(ours);
  std::vector<std::uint8_t> theirStrip = StripBytes(again);
  EXPECT_EQ(ourStrip.size(), theirStrip.size());
  EXPECT_TRUE(ourStrip == theirStrip) << "the Group 4 streams differ";
}

}  // namespace
}  // namespace pictaro

namespace pictaro {
namespace {

// The directory of a file we wrote, with its entries in file order.
struct WrittenFile {
  // Declared before File, so it is constructed first and holds the bytes that the span given to
  // Open points into.
  std::string Bytes;
  tiff::TTiffFile File;
  tiff::TDirectory Dir;
  // Filled from the raw directory: a 2-byte entry count, then 12-byte entries that each begin with
  // their tag.
  std::vector<std::uint16_t> TagsInFileOrder;

  explicit WrittenFile(const std::string& path) : Bytes(test::ReadFile(path)) {
    std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(Bytes.data()), Bytes.size());
    EXPECT_FALSE(File.Open(data).Failed());
    auto chain = File.DirectoryChain();
    EXPECT_EQ(chain.size(), 1u);
    // With no directory the test has already failed, and Dir and TagsInFileOrder stay empty.
    if (chain.empty()) return;
    Dir = File.ReadDirectory(chain[0]);
    unsigned n = File.U16(chain[0]);
    for (unsigned i = 0; i < n; ++i) TagsInFileOrder.push_back(File.U16(chain[0] + 2 + 12 * i));
  }
  // Returns 0xFFFFFFFF when the tag is absent, which the tests use to check that no Predictor was
  // written.
  std::uint32_t Value(std::uint16_t tag) const { return Dir.UInt(tag, 0xFFFFFFFF); }
};

class TiffWriteRecord : public ::testing::Test {
 protected:
  // Each save gets a new name (out0.tif, out1.tif, ...), so the first save in a test is always
  // out0.tif, which the palette test reopens by that name.
  std::string Save(TImageComponent& c) {
    const std::string path = dir_ / ("out" + std::to_string(n_++) + ".tif");
    c.SaveToFileTIFF(path);
    EXPECT_FALSE(c.Aborting()) << c.LastError();
    return path;
  }
  test::TempDir dir_;
  int n_ = 0;
};

// These are TIFF tag values, not record codes: Compression 1 is none, Photometric 2 is RGB,
// RowsPerStrip equals the 30-row height for a single strip, and ResolutionUnit 2 is inches.
TEST_F(TiffWriteRecord, FreshComponentWritesPlainRgbInOneStrip) {
  TImageComponent c;
  c.Bitmap() = test::MakePhoto(40, 30);
  WrittenFile f(Save(c));
  EXPECT_EQ(f.Dir.UInts(tiff::tagBitsPerSample, 8), (std::vector<std::uint32_t>{8, 8, 8}));
  EXPECT_EQ(f.Value(tiff::tagCompression), 1u);
  EXPECT_EQ(f.Value(tiff::tagPhotometric), 2u);
  EXPECT_EQ(f.Dir.Count(tiff::tagStripOffsets), 1u);
  EXPECT_EQ(f.Value(tiff::tagRowsPerStrip), 30u);
  EXPECT_EQ(f.Value(tiff::tagResolutionUnit), 2u);
  EXPECT_EQ(f.Value(tiff::tagPredictor), 0xFFFFFFFFu);  // none
  // The directory lists its tags in ascending order.
  EXPECT_TRUE(std::is_sorted(f.TagsInFileOrder.begin(), f.TagsInFileOrder.end()));
  EXPECT_GT(f.TagsInFileOrder.size(), 10u);
}

// Loading the LZW corpus file leaves its record in FormatParams, and replacing the bitmap keeps
// that record. The colour save therefore writes LZW (tag value 5) with Predictor 2.
TEST_F(TiffWriteRecord, AfterAnLzwRgbTiffColourIsLzwWithPredictor) {
  PICTARO_SKIP_WITHOUT_CORPUS();
  TImageComponent c;
  c.LoadFromFile(test::CorpusDir() + "/tiff/rgb8_lzw.tif");
  c.Bitmap() = test::MakePhoto(40, 30);
  WrittenFile f(Save(c));
  EXPECT_EQ(f.Value(tiff::tagCompression), 5u);
  EXPECT_EQ(f.Value(tiff::tagPredictor), 2u);
}

// The fax sets record compression 4. A gray 24-bit bitmap saved under that record is written as a
// 1-bit min-is-white Group 4 file, while both the bitmap and the record stay unchanged.
TEST_F(TiffWriteRecord, AfterAGroup4FaxAGrayImageIsReducedAndWrittenGroup4) {
  PICTARO_SKIP_WITHOUT_CORPUS();
  TImageComponent c;
  c.LoadFromFile(test::CorpusDir() + "/tiff/fax_g4.tif");
  ASSERT_EQ(c.FormatParams().TiffCompression, 4);
  c.Bitmap() = test::MakeGray(64, 20);  // as after resampling: 24-bit gray
  WrittenFile f(Save(c));
  EXPECT_EQ(f.Value(tiff::tagCompression), 4u);
  EXPECT_EQ(f.Value(tiff::tagPhotometric), 0u);
  EXPECT_EQ(f.Value(tiff::tagBitsPerSample), 1u);
  EXPECT_EQ(c.Bitmap().PixelFormat(), pf24Bit) << "the image itself stays 24-bit";
  EXPECT_EQ(c.FormatParams().TiffCompression, 4);
}

TEST_F(TiffWriteRecord, A256ColourPaletteTiffIsWrittenBackWithItsPalette) {
  PICTARO_SKIP_WITHOUT_CORPUS();
  TImageComponent c;
  c.LoadFromFile(test::CorpusDir() + "/tiff/palette8_lzw.tif");
  ASSERT_FALSE(c.Aborting()) << c.LastError();
  WrittenFile f(Save(c));
  EXPECT_EQ(f.Value(tiff::tagPhotometric), 3u);
  // 768 ColorMap values are 3 channels of 256 entries.
  EXPECT_EQ(f.Dir.Count(tiff::tagColorMap), 768u);
  EXPECT_EQ(f.Value(tiff::tagCompression), 5u);
  // No predictor for palette indices, and the pixels survive.
  EXPECT_EQ(f.Value(tiff::tagPredictor), 0xFFFFFFFFu);
  TImageComponent back;
  back.LoadFromFile(dir_ / "out0.tif");
  ASSERT_FALSE(back.Aborting()) << back.LastError();
  // Compares the reread bitmap's raw bytes (RowBytes times Height) with the loaded bitmap's bytes,
  // so both must share the same row layout.
  EXPECT_TRUE(std::equal(back.Bitmap().Bits(), back.Bitmap().Bits() + back.Bitmap().RowBytes() * std::size_t(back.Bitmap().Height()),
                         c.Bitmap().Bits()));
}

// Save updates the record in place, so p is read after saving. For example, 16 bits, 1 sample,
// min-is-black and LZW on a photo becomes 8 bits, 3 samples, RGB and LZW.
TEST_F(TiffWriteRecord, WriterRewritesTheRecordItMayRewrite) {
  struct Case {
    int Bits, Samples, Photometric, Compression;
    bool Gray;
    int WantBits, WantSamples, WantPhotometric, WantCompression;
  };
  const Case cases[] = {
      {4, 1, 1, 4, false, 4, 1, 3, 0},    // palette of 16; CCITT is not for palettes
      {8, 1, 3, 8, true, 8, 1, 1, 8},     // a gray ramp is written as gray
      {16, 1, 1, 5, false, 8, 3, 2, 5},   // deeper than 8 bits: RGB
      {8, 3, 6, 5, false, 8, 3, 2, 5},    // YCbCr without JPEG: RGB
      {1, 1, 2, 0, false, 1, 1, 1, 0},    // bilevel declared RGB: black is zero
  };
  for (const auto& k : cases) {
    TImageComponent c;
    c.Bitmap() = k.Gray ? test::MakeGray(30, 20) : test::MakePhoto(30, 20);
    TFormatParams& p = c.FormatParams();
    p.BitsPerSample = k.Bits;
    p.SamplesPerPixel = k.Samples;
    p.TiffPhotometric = std::uint8_t(k.Photometric);
    p.TiffCompression = std::uint8_t(k.Compression);
    Save(c);
    // The trace covers only the expectations that follow it, which is where any mismatch is
    // reported.
    SCOPED_TRACE(std::to_string(k.Bits) + " bits, photometric " + std::to_string(k.Photometric));
    EXPECT_EQ(p.BitsPerSample, k.WantBits);
    EXPECT_EQ(p.SamplesPerPixel, k.WantSamples);
    EXPECT_EQ(p.TiffPhotometric, k.WantPhotometric);
    EXPECT_EQ(p.TiffCompression, k.WantCompression);
  }
}

// Document name, description, page name, page number and count, positions and both resolutions are
// written and must all be read back unchanged.
TEST_F(TiffWriteRecord, TextsPagesAndPositionsAreWrittenAndReadBack) {
  TImageComponent c;
  c.Bitmap() = test::MakePhoto(20, 10);
  TFormatParams& p = c.FormatParams();
  p.TiffDocumentName = "Letters";
  p.TiffImageDescription = "A scanned letter";
  p.TiffPageName = "Page two";
  p.TiffPageNumber = 2;
  p.TiffPageCount = 7;
  p.TiffXPos = 3;
  p.TiffYPos = 1;
  p.DpiX = 300;
  p.DpiY = 150;
  const std::string path = Save(c);
  TImageComponent back;
  back.LoadFromFile(path);
  const TFormatParams& q = back.FormatParams();
  EXPECT_EQ(q.TiffDocumentName, "Letters");
  EXPECT_EQ(q.TiffImageDescription, "A scanned letter");
  EXPECT_EQ(q.TiffPageName, "Page two");
  EXPECT_EQ(q.TiffPageNumber, 2);
  EXPECT_EQ(q.TiffPageCount, 7);
  EXPECT_EQ(q.TiffXPos, 3);
  EXPECT_EQ(q.TiffYPos, 1);
  EXPECT_EQ(q.DpiX, 300);
  EXPECT_EQ(q.DpiY, 150);
}

}  // namespace
}  // namespace pictaro

namespace pictaro {
namespace {

// An in-memory byte sink for the directory writer. Position is the current size, so the first
// write lands at offset 8, just after the header.
class TBytes final : public TByteSink {
 public:
  void Write(const void* data, std::size_t size) override {
    const auto* p = static_cast<const std::uint8_t*>(data);
    for (std::size_t i = 0; i < size; ++i) Bytes.push_back(p[i]);
  }
  std::uint64_t Position() const override { return Bytes.size(); }
  void WriteAt(std::uint64_t offset, const void* data, std::size_t size) override {
    // WriteAt only overwrites bytes that are already present; offset + size must lie within Bytes.
    std::memcpy(Bytes.data() + offset, data, size);
  }
  // A little-endian TIFF header whose first-directory offset is filled in last.
  std::vector<std::uint8_t> Bytes{'I', 'I', 42, 0, 0, 0, 0, 0};
};

// Some cameras leave Exif entries with no values (count 0). Copied into a
// TIFF output they keep their tag with count 0 (under UBSan this once failed:
// the empty value went to memcpy as a null pointer).
TEST(TiffWriteMetadata, AnExifEntryWithoutValuesIsCopiedAsItStands) {
  // Builds a TIFF whose IFD0 has only an Exif pointer, written as 0 at first and patched once the
  // Exif directory's offset is known.
  test::TiffBuilder b;
  b.Long(tiff::tagExifIfd, {0});
  const std::uint32_t ifd0 = b.Directory();
  // Arguments are the tag, type 7 (UNDEFINED), a count of 0 and a value field of 0.
  b.Raw(0x9286, 7, 0, 0);  // UserComment, UNDEFINED, no values
  b.Short(0x8827, {400});  // ISOSpeedRatings, so the directory is not empty of values
  const std::uint32_t exifAt = b.Directory();
  // ifd0 + 2 skips the entry count, and + 8 skips the only entry's tag, type and count to reach
  // its value field.
  b.Patch32(ifd0 + 2 + 8, exifAt);  // the pointer entry's value field

  tiff::TTiffFile source;
  ASSERT_FALSE(source.Open(b.Bytes()).Failed());
  TPictureMetadata metadata;
  tiff::ReadTiffMetadata(source, source.ReadDirectory(source.DirectoryChain().at(0)), metadata);
  ASSERT_FALSE(metadata.Exif.empty());

  TBytes out;
  tiff::TDirectoryWriter dir(out);
  tiff::WriteTiffMetadata(metadata, dir, out);
  // Finish returns the directory's offset, which goes into the header's first-directory field at
  // byte 4.
  const std::uint32_t first = dir.Finish();
  out.WriteAt(4, &first, 4);

  tiff::TTiffFile written;
  ASSERT_FALSE(written.Open(out.Bytes).Failed());
  const tiff::TDirectory top = written.ReadDirectory(written.DirectoryChain().at(0));
  const auto pointer = top.UInts(tiff::tagExifIfd, 1);
  ASSERT_EQ(pointer.size(), 1u);
  const tiff::TDirectory exif = written.ReadDirectory(pointer[0]);
  const tiff::TEntry* comment = exif.Find(0x9286);
  ASSERT_NE(comment, nullptr);
  // The entry must survive with its count of 0 rather than being dropped.
  EXPECT_EQ(comment->Count, 0u);
  EXPECT_EQ(exif.UInts(0x8827, 1), std::vector<std::uint32_t>{400});
}

}  // namespace
}  // namespace pictaro
