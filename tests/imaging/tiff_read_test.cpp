// The TIFF reader on hand-built files: the record fields it reports, and the
// checks that keep hostile files from reading or allocating out of bounds.
#include <gtest/gtest.h>

#include "imaging/formats/ccitt_encode.h"
#include "imaging/formats/lzw_tiff.h"
#include "imaging/formats/tiff.h"
#include "imaging/image_component.h"
#include "support/test_env.h"
#include "tiff_builder.h"
#include "tiff_test_images.h"

namespace pictaro {
namespace {

using test::TiffBuilder;

// Gathers what one ReadTiff call produced. Params starts as the caller's parameters and comes back
// with the fields the reader filled in, such as TiffImageCount, DpiX or ColorMapCount, which the
// tests then check.
struct ReadResult {
  std::string Error;  // the detail of the failure, "" on success
  TReadError Code = TReadError::None;
  TDecodeTarget Out;
  TFormatParams Params;
};

// Params is copied into the result before the call, so the reader sees the caller's TiffImageIndex
// and writes its findings into the same object. The limits are always the default ones.
ReadResult Read(const std::vector<std::uint8_t>& file, TFormatParams params = {}) {
  ReadResult r;
  r.Params = params;
  const TCodecStatus status = ReadTiff(file, r.Params, TLimits{}, r.Out);
  r.Error = status.Detail;
  r.Code = status.Code;
  return r;
}

// Pixel (x, y) of the test pictures: red x, green y, blue x + y.
std::vector<std::uint8_t> RgbPixels(int w, int h) {
  // The samples are interleaved R, G, B, row after row, as one chunky strip expects. The uint8
  // casts wrap at 256, so pixel (3, 2) is stored as 3, 2, 5.
  std::vector<std::uint8_t> v(std::size_t(w) * std::size_t(h) * 3);
  std::size_t i = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      v[i++] = std::uint8_t(x);
      v[i++] = std::uint8_t(y);
      v[i++] = std::uint8_t(x + y);
    }
  return v;
}

// Entries of a w x h 8-bit RGB image in one uncompressed strip.
void RgbEntries(TiffBuilder& b, int w, int h, std::uint32_t stripOffset, std::uint32_t byteCount,
                std::uint32_t compression = 1, int rowsPerStrip = -1) {
  // This writes nine entries: width, height, bits, compression, photometric, one strip offset,
  // samples, rows per strip and byte count. The directory's next-offset field therefore sits at 2
  // + 9 * 12 bytes past its start. Only one offset is ever listed, so a rowsPerStrip below h
  // yields a file with too few strip offsets. A rowsPerStrip of -1 stands for h.
  b.Long(256, {std::uint32_t(w)});
  b.Long(257, {std::uint32_t(h)});
  b.Short(258, {8, 8, 8});
  b.Short(259, {compression});
  b.Short(262, {2});
  b.Long(273, {stripOffset});
  b.Short(277, {3});
  b.Long(278, {std::uint32_t(rowsPerStrip < 0 ? h : rowsPerStrip)});
  b.Long(279, {byteCount});
}

// Only the first `rows` rows are compared, so a partly decoded image can be checked. The ASSERT
// stops at the first wrong pixel and reports its coordinates.
void ExpectRgbPicture(const TWorkBitmap& image, int w, int h, int rows) {
  ASSERT_EQ(image.Width(), w);
  ASSERT_EQ(image.Height(), h);
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < w; ++x)
      ASSERT_EQ(image.PixelAt(x, y), MakeRGB(std::uint8_t(x), std::uint8_t(y), std::uint8_t(x + y)))
          << "(" << x << ", " << y << ")";
}

TEST(TiffRead, BigEndianReadsLikeLittleEndian) {
  for (bool big : {false, true}) {
    TiffBuilder b(big);
    auto data = RgbPixels(5, 3);
    RgbEntries(b, 5, 3, b.Data(data), std::uint32_t(data.size()));
    b.Directory();
    ReadResult r = Read(b.Bytes());
    ASSERT_EQ(r.Error, "") << (big ? "MM" : "II");
    ExpectRgbPicture(r.Out.Image, 5, 3, 3);
  }
}

// Both directories point at the same strip. The patch writes the second directory's offset into
// the first directory's next field, which sits after the 2-byte count and nine 12-byte entries.
// The chain then cycles, and the reader must stop and count 2 images. Index 2 is zero-based, so it
// asks for a third image that does not exist.
TEST(TiffRead, DirectoryChainStopsAtALoopAndCountsWhatItSaw) {
  TiffBuilder b;
  auto data = RgbPixels(2, 2);
  std::uint32_t strip = b.Data(data);
  RgbEntries(b, 2, 2, strip, 12);
  std::uint32_t first = b.Directory();
  RgbEntries(b, 2, 2, strip, 12);
  std::uint32_t second = b.Directory(first);  // points back to the first
  b.Patch32(first + 2 + 9 * 12, second);     // first -> second -> first -> ...
  TFormatParams p;
  p.TiffImageIndex = 1;
  ReadResult r = Read(b.Bytes(), p);
  EXPECT_EQ(r.Error, "");
  EXPECT_EQ(r.Params.TiffImageCount, 2);
  p.TiffImageIndex = 2;
  r = Read(b.Bytes(), p);
  EXPECT_EQ(r.Error, "the TIFF file has no image 2 (it holds 2 images)");
  EXPECT_EQ(r.Code, TReadError::NoImage);
  EXPECT_TRUE(r.Out.Image.Empty());
}

// The image directory has nine entries, so its next field is at +110. Each empty directory has a
// zero count, so its next field is at +2. Although 70001 directories are chained, the reported
// count stops at 65536.
TEST(TiffRead, DirectoryChainStopsAfter65536Directories) {
  TiffBuilder b;
  auto data = RgbPixels(1, 1);
  RgbEntries(b, 1, 1, b.Data(data), 3);
  std::uint32_t at = b.Directory();
  // 70000 empty directories after the image, each pointing to the next.
  std::uint32_t previous = at;
  for (int i = 0; i < 70000; ++i) {
    std::uint32_t next = b.Directory();
    b.Patch32(previous + (previous == at ? 2 + 9 * 12 : 2), next);
    previous = next;
  }
  ReadResult r = Read(b.Bytes());
  EXPECT_EQ(r.Error, "");
  EXPECT_EQ(r.Params.TiffImageCount, 65536);
}

TEST(TiffRead, OffsetsOutsideTheFileAreRefused) {
  struct Case {
    const char* Name;
    std::uint32_t StripOffset;
    std::uint32_t OffsetsBlock;  // nonzero: the offsets entry says 2 values at this offset
    const char* ErrorPart;
  };
  // The first case points the one strip past the end. The second lists two strip offsets through a
  // value block at 0xFFFFFF00. It has no byte-count entry, and with two rows per strip it needs
  // exactly two strips.
  const Case cases[] = {
      {"strip offset past the end", 0x7FFFFFF0, 0, "outside the file"},
      {"offset table past the end", 0, 0xFFFFFF00, "no strip offsets"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TiffBuilder b;
    auto data = RgbPixels(4, 4);
    std::uint32_t strip = b.Data(data);
    RgbEntries(b, 4, 4, c.StripOffset ? c.StripOffset : strip, 48);
    b.Directory();
    if (c.OffsetsBlock) {
      // Rebuild with a two-strip layout whose offset table lies outside.
      TiffBuilder h;
      h.Data(data);
      h.Long(256, {4});
      h.Long(257, {4});
      h.Short(258, {8, 8, 8});
      h.Short(262, {2});
      h.Raw(273, 4, 2, c.OffsetsBlock);
      h.Short(277, {3});
      h.Long(278, {2});
      h.Directory();
      // The second case's file replaces the first one, so only the rebuilt layout is read.
      b = h;
    }
    ReadResult r = Read(b.Bytes());
    EXPECT_NE(r.Error.find(c.ErrorPart), std::string::npos) << r.Error;
  }
}

// A byte count of 0xFFFFFFF0 reaches far past the file. Each codec must still decode the whole 6 x
// 4 picture from the bytes that are there. For PackBits, a header byte of 17 copies the next 18
// bytes literally, and 18 bytes is one row of 6 RGB pixels.
TEST(TiffRead, AbsurdByteCountsAreCutAtTheEndOfTheFile) {
  for (std::uint32_t compression : {1u, 5u, 32773u}) {
    SCOPED_TRACE(compression);
    auto raw = RgbPixels(6, 4);
    std::vector<std::uint8_t> coded = raw;
    if (compression == 5) coded = LzwEncodeTiff(raw);
    if (compression == 32773) {
      coded.clear();
      for (std::size_t i = 0; i < raw.size(); i += 18) {
        coded.push_back(17);
        coded.insert(coded.end(), raw.begin() + std::ptrdiff_t(i), raw.begin() + std::ptrdiff_t(i + 18));
      }
    }
    TiffBuilder b;
    RgbEntries(b, 6, 4, b.Data(coded), 0xFFFFFFF0u, compression);
    b.Directory();
    ReadResult r = Read(b.Bytes());
    EXPECT_EQ(r.Error, "");
    ExpectRgbPicture(r.Out.Image, 6, 4, 4);
  }
}

// One row per strip means ceil(4 / 1) = 4 strips, but RgbEntries lists a single offset.
TEST(TiffRead, TooFewStripsAreRefused) {
  TiffBuilder b;
  auto data = RgbPixels(4, 4);
  RgbEntries(b, 4, 4, b.Data(data), 48, 1, 1);  // four strips of one row, but only one offset
  b.Directory();
  ReadResult r = Read(b.Bytes());
  EXPECT_EQ(r.Error, "the TIFF image lists 1 strip offsets but needs 4");
  EXPECT_TRUE(r.Out.Image.Empty());
}

// RowsPerStrip is 0 here, and all 5 rows must come from the single 45-byte strip.
TEST(TiffRead, RowsPerStripZeroMeansTheWholeImage) {
  TiffBuilder b;
  auto data = RgbPixels(3, 5);
  RgbEntries(b, 3, 5, b.Data(data), 45, 1, 0);
  b.Directory();
  ReadResult r = Read(b.Bytes());
  EXPECT_EQ(r.Error, "");
  ExpectRgbPicture(r.Out.Image, 3, 5, 5);
}

// Tags 322 and 323 give a tile width of 0 and a tile length of 16. Tags 324 and 325 hold the tile
// offset and byte count.
TEST(TiffRead, TileSizeZeroIsRefused) {
  TiffBuilder b;
  auto data = RgbPixels(4, 4);
  std::uint32_t at = b.Data(data);
  b.Long(256, {4});
  b.Long(257, {4});
  b.Short(258, {8, 8, 8});
  b.Short(262, {2});
  b.Short(277, {3});
  b.Short(322, {0});
  b.Short(323, {16});
  b.Long(324, {at});
  b.Long(325, {48});
  b.Directory();
  ReadResult r = Read(b.Bytes());
  EXPECT_EQ(r.Error, "invalid TIFF tile size: 0 x 16");
}

// The width is either 0xFFFFFFFF or 100000, with a height of 100000. At three bytes a pixel the
// smaller case is 3e10 bytes, so the refusal must come before any buffer exists. The strip entries
// need not be valid.
TEST(TiffRead, HugeSizesAreRefusedBeforeAllocating) {
  for (std::uint32_t w : {0xFFFFFFFFu, 100000u}) {
    TiffBuilder c;
    c.Long(256, {w});
    c.Long(257, {100000});
    c.Short(258, {8, 8, 8});
    c.Short(262, {2});
    c.Long(273, {8});
    c.Short(277, {3});
    c.Long(279, {12});
    c.Directory();
    ReadResult r = Read(c.Bytes());
    EXPECT_EQ(r.Error.rfind("image too large", 0), 0u) << r.Error;
    EXPECT_EQ(r.Code, TReadError::TooLarge);
    EXPECT_TRUE(r.Out.Image.Empty());
  }
}

// A 4 x 1 palette image of 8 bits with the given colour map (16-bit values).
std::vector<std::uint8_t> PaletteImage(const std::vector<std::uint32_t>& map, std::vector<std::uint8_t> indices) {
  // The image is one row as wide as `indices`. The colour map (tag 320) holds all reds, then all
  // greens, then all blues. An empty map leaves the tag out.
  TiffBuilder b;
  std::uint32_t at = b.Data(indices);
  b.Long(256, {std::uint32_t(indices.size())});
  b.Long(257, {1});
  b.Short(258, {8});
  b.Short(262, {3});
  b.Long(273, {at});
  b.Long(279, {std::uint32_t(indices.size())});
  if (!map.empty()) b.Short(320, map);
  b.Directory();
  return b.Bytes();
}

// The six values split into reds {0xFF00, 0}, greens {0, 0} and blues {0, 0xFF00}. So entry 0 is
// red, entry 1 is blue and the count is 6 / 3 = 2.
TEST(TiffRead, PaletteIndexOutsideTheMapTakesEntryZero) {
  // Two colours: red and blue; index 7 is not in the map.
  ReadResult r = Read(PaletteImage({0xFF00, 0x0000, 0, 0, 0x0000, 0xFF00}, {0, 1, 7, 1}));
  ASSERT_EQ(r.Error, "");
  EXPECT_EQ(r.Out.Image.PixelAt(0, 0), MakeRGB(255, 0, 0));
  EXPECT_EQ(r.Out.Image.PixelAt(1, 0), MakeRGB(0, 0, 255));
  EXPECT_EQ(r.Out.Image.PixelAt(2, 0), MakeRGB(255, 0, 0));
  EXPECT_EQ(r.Params.ColorMapCount, 2);
}

TEST(TiffRead, PaletteWithoutColourMapIsRefused) {
  ReadResult r = Read(PaletteImage({}, {0, 1, 2, 3}));
  EXPECT_EQ(r.Error, "the TIFF palette image has no colour map");
  EXPECT_TRUE(r.Out.Image.Empty());
}

// The split gives reds {200, 10}, greens {20, 0} and blues {30, 255}. Every value is below 256 and
// comes out unchanged rather than scaled down.
TEST(TiffRead, EightBitColourMapValuesAreTakenAsTheyAre) {
  // Some writers store 0 ... 255 in the 16-bit fields.
  ReadResult r = Read(PaletteImage({200, 10, 20, 0, 30, 255}, {0, 1, 0, 1}));
  ASSERT_EQ(r.Error, "");
  EXPECT_EQ(r.Out.Image.PixelAt(0, 0), MakeRGB(200, 20, 30));
  EXPECT_EQ(r.Out.Image.PixelAt(1, 0), MakeRGB(10, 0, 255));
}

TEST(TiffRead, ResolutionRules) {
  struct Case {
    std::uint32_t Num, Den, Unit;
    int Dpi;
  };
  // The cases use tags 282 and 283 (X and Y resolution) and 296 (unit: 1 none, 2 inch, 3
  // centimetre). 11811 / 100 per cm times 2.54 is 299.99, which gives 299, so the result is cut,
  // not rounded. A value of 10000000 is clamped to 65535. A zero part, or no unit, falls back to
  // 96.
  const Case cases[] = {
      {300, 1, 2, 300},     {11811, 100, 3, 299},  // 118.11 per cm
      {300, 0, 2, 96},                              // zero denominator: absent, screen resolution
      {0, 1, 2, 96},        {10000000, 1, 2, 65535}, {1, 2, 1, 96},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Num) + "/" + std::to_string(c.Den) + " unit " + std::to_string(c.Unit));
    TiffBuilder b;
    auto data = RgbPixels(1, 1);
    RgbEntries(b, 1, 1, b.Data(data), 3);
    b.Rational(282, c.Num, c.Den);
    b.Rational(283, c.Num, c.Den);
    b.Short(296, {c.Unit});
    b.Directory();
    ReadResult r = Read(b.Bytes());
    ASSERT_EQ(r.Error, "");
    EXPECT_EQ(r.Params.DpiX, c.Dpi);
    EXPECT_EQ(r.Params.DpiY, c.Dpi);
  }
}

// A bilevel image coded with Group 4, the strip cut or damaged after `keep` bytes.
TEST(TiffRead, BadCcittRowEndsDecodingWithTheRowsSoFar) {
  // In the bitmap a set bit is white, so each byte is inverted to give black = 1, as photometric 0
  // expects. 200 pixels make 25 bytes a row. Half the coded strip is kept, followed by zeros. Only
  // the first 10 rows are compared with the page.
  TWorkBitmap page = test::MakeScan(200, 60);
  ccitt::TCcittEncoder encoder(200, ccitt::TScheme::Group4, false);
  std::vector<std::uint8_t> row(25);
  for (int y = 0; y < 60; ++y) {
    for (int i = 0; i < 25; ++i) row[std::size_t(i)] = std::uint8_t(~page.Row(y)[i]);  // black = 1
    encoder.EncodeRow(row.data());
  }
  encoder.Finish();
  std::vector<std::uint8_t> strip = encoder.Bytes();
  strip.resize(strip.size() / 2);
  strip.insert(strip.end(), 8, 0);  // zeros: no valid mode code
  TiffBuilder b;
  std::uint32_t at = b.Data(strip);
  b.Long(256, {200});
  b.Long(257, {60});
  b.Short(259, {4});
  b.Short(262, {0});
  b.Long(273, {at});
  b.Long(279, {std::uint32_t(strip.size())});
  b.Directory();
  ReadResult r = Read(b.Bytes());
  EXPECT_NE(r.Error.find("corrupt CCITT data at image row"), std::string::npos) << r.Error;
  ASSERT_EQ(r.Out.Image.PixelFormat(), pf1Bit);
  // The rows before the damage are there.
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 200; ++x) ASSERT_EQ(r.Out.Image.BitAt(x, y), page.BitAt(x, y)) << x << "," << y;
}

TEST(TiffRead, BadLzwDataEndsDecodingWithTheRowsSoFar) {
  // Each row is 120 bytes. Half of the LZW stream survives, ending in 0xFF bytes, and at least the
  // first 5 of 30 rows must still match.
  auto raw = RgbPixels(40, 30);
  auto coded = LzwEncodeTiff(raw);
  coded.resize(coded.size() / 2);
  coded.insert(coded.end(), {0xFF, 0xFF, 0xFF, 0xFF});  // a code not yet in the table
  TiffBuilder b;
  RgbEntries(b, 40, 30, b.Data(coded), std::uint32_t(coded.size()), 5);
  b.Directory();
  ReadResult r = Read(b.Bytes());
  EXPECT_NE(r.Error.find("LZW"), std::string::npos) << r.Error;
  ExpectRgbPicture(r.Out.Image, 40, 30, 5);
}

TEST(TiffRead, CorpusRecordFields) {
  PICTARO_SKIP_WITHOUT_CORPUS();
  struct Case {
    const char* Path;
    int Compression, Photometric, Bits, Samples, Planar, Count;
  };
  // TiffCompression is the reader's own code, not the tag value. It is 0 when uncompressed, 1 for
  // Modified Huffman, 2 and 3 for one- and two-dimensional Group 3, and 8 for PackBits. The
  // bilevel file that declares RGB is reported as the 1-bit, one-sample image it actually is.
  const Case cases[] = {
      {"tiff/fax_modified_huffman.tif", 1, 0, 1, 1, 1, 1}, {"tiff/fax_g3_1d.tif", 2, 0, 1, 1, 1, 1},
      {"tiff/fax_g3_2d.tif", 3, 0, 1, 1, 1, 1},           {"tiff/fax_g4.tif", 4, 0, 1, 1, 1, 1},
      {"tiff/rgb8_lzw.tif", 5, 2, 8, 3, 1, 1},            {"tiff/old_jpeg_interchange.tif", 6, 6, 8, 3, 1, 1},
      {"tiff/rgb8_jpeg_ycbcr.tif", 7, 6, 8, 3, 1, 1},     {"tiff/rgb8_packbits.tif", 8, 2, 8, 3, 1, 1},
      {"tiff/deflate_unsupported.tif", 9, 2, 8, 3, 1, 1}, {"tiff/cielab8.tif", 0, 7, 8, 3, 1, 1},
      {"tiff/rgb8_none_separate.tif", 0, 2, 8, 3, 2, 1},  {"tiff/palette4_packbits.tif", 8, 3, 4, 1, 1, 1},
      {"tiff/cmyk8_none.tif", 0, 5, 8, 4, 1, 1},          {"tiff/multipage_3.tif", 5, 2, 8, 3, 1, 3},
      {"tiff/bilevel_g4_declared_rgb.tif", 4, 0, 1, 1, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Path);
    TImageComponent comp;
    comp.LoadFromFile(test::CorpusDir() + "/" + c.Path);
    const TFormatParams& p = comp.FormatParams();
    EXPECT_EQ(p.FileType, ftTIFF);
    EXPECT_EQ(p.TiffCompression, c.Compression);
    EXPECT_EQ(p.TiffPhotometric, c.Photometric);
    EXPECT_EQ(p.BitsPerSample, c.Bits);
    EXPECT_EQ(p.SamplesPerPixel, c.Samples);
    EXPECT_EQ(p.TiffPlanarConfig, c.Planar);
    EXPECT_EQ(p.TiffImageCount, c.Count);
  }
}

TEST(TiffRead, CorpusMetadataFields) {
  PICTARO_SKIP_WITHOUT_CORPUS();
  TImageComponent comp;
  comp.LoadFromFile(test::CorpusDir() + "/tiff/metadata_cm_position_pages.tif");
  ASSERT_FALSE(comp.Aborting()) << comp.LastError();
  const TFormatParams& p = comp.FormatParams();
  EXPECT_EQ(p.DpiX, 299);
  EXPECT_EQ(p.DpiY, 150);
  EXPECT_EQ(p.TiffXPos, 3);  // 1.5 cm
  EXPECT_EQ(p.TiffYPos, 0);  // 0.25 cm
  EXPECT_EQ(p.TiffPageNumber, 2);
  EXPECT_EQ(p.TiffPageCount, 5);
  EXPECT_FALSE(p.TiffDocumentName.empty());
  EXPECT_FALSE(p.TiffImageDescription.empty());
  EXPECT_FALSE(p.TiffPageName.empty());

  // The same component is reused, and each load replaces the reported fields.
  comp.LoadFromFile(test::CorpusDir() + "/tiff/orientation_3.tif");
  EXPECT_EQ(comp.FormatParams().TiffOrientation, 3);
  comp.LoadFromFile(test::CorpusDir() + "/tiff/palette8_lzw.tif");
  EXPECT_EQ(comp.FormatParams().ColorMapCount, 256);
}

// TiffImageIndex is zero-based and must be set before LoadFromFile. Index 2 is the third page,
// while index 3 fails yet still reports the count of 3. The two pages count as different when
// their sizes differ or their first ten rows of bytes differ.
TEST(TiffRead, ImageIndexChoosesThePage) {
  PICTARO_SKIP_WITHOUT_CORPUS();
  const std::string path = test::CorpusDir() + "/tiff/multipage_3.tif";
  TImageComponent first, third, missing;
  first.LoadFromFile(path);
  third.FormatParams().TiffImageIndex = 2;
  third.LoadFromFile(path);
  ASSERT_FALSE(third.Aborting()) << third.LastError();
  EXPECT_EQ(third.FormatParams().TiffImageCount, 3);
  EXPECT_FALSE(first.Bitmap().Width() == third.Bitmap().Width() && first.Bitmap().Height() == third.Bitmap().Height() &&
               std::equal(first.Bitmap().Bits(), first.Bitmap().Bits() + first.Bitmap().RowBytes() * 10,
                          third.Bitmap().Bits()))
      << "page 3 looks like page 1";
  missing.FormatParams().TiffImageIndex = 3;
  missing.LoadFromFile(path);
  EXPECT_TRUE(missing.Aborting());
  EXPECT_EQ(missing.LastError(), "the TIFF file has no image 3 (it holds 3 images)");
  EXPECT_EQ(missing.FormatParams().TiffImageCount, 3);
}

}  // namespace
}  // namespace pictaro
