// BMP reading of hand-made files for the rules the corpus does not pin down,
// run-length coding, and writing every depth, header and compression, read
// back by our reader and ImageMagick.
#include <gtest/gtest.h>

#include <random>

#include "imaging/formats/bmp_rle.h"
#include "imaging/image_component.h"
#include "support/reference_images.h"
#include "support/test_env.h"

namespace pictaro {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes the low 16 bits of v low byte first; the uint8_t casts drop everything above, so 0x1234
// gives 34 12.
void Put16(Bytes& b, std::uint32_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
// Splits v into two 16-bit halves, low half first, so 54 gives 36 00 00 00, the little-endian
// order BMP headers use.
void Put32(Bytes& b, std::uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

// A BMP with a 40-byte header; `extra` (masks, palette) and `pixels` follow it.
struct TBmpSpec {
  std::int32_t Width = 2;
  std::int32_t Height = 1;
  int Bits = 24;
  std::uint32_t Compression = 0;
  // The resolution test expects 3780 pixels per metre to read back as 96 dpi.
  std::int32_t PelsPerMeter = 3780;
  std::uint32_t ColorsUsed = 0;
  Bytes Extra;
  Bytes Pixels;
  std::int64_t FileSizeDelta = 0;  // added to the true file size in the header
};

// Lays out the 14-byte file header and then the 40-byte info header, so the pixel offset is 54
// plus Extra. For example, a two-colour palette (8 bytes) gives 62. The file-size field is offset
// plus pixel bytes plus FileSizeDelta, truncated to 32 bits, so a test can make the header claim
// more than the file holds.
std::string MakeBmp(const TBmpSpec& s) {
  Bytes b{'B', 'M'};
  const std::uint32_t offset = 14 + 40 + static_cast<std::uint32_t>(s.Extra.size());
  Put32(b, static_cast<std::uint32_t>(offset + s.Pixels.size() + s.FileSizeDelta));
  // The two reserved 16-bit fields, written as one zero word.
  Put32(b, 0);
  Put32(b, offset);
  Put32(b, 40);
  Put32(b, static_cast<std::uint32_t>(s.Width));
  Put32(b, static_cast<std::uint32_t>(s.Height));
  Put16(b, 1);
  Put16(b, static_cast<std::uint32_t>(s.Bits));
  Put32(b, s.Compression);
  // The image-size field is the pixel byte count as given, not computed from width and depth, so
  // rows padded or cut by hand keep exactly what the test wrote.
  Put32(b, static_cast<std::uint32_t>(s.Pixels.size()));
  Put32(b, static_cast<std::uint32_t>(s.PelsPerMeter));
  Put32(b, static_cast<std::uint32_t>(s.PelsPerMeter));
  Put32(b, s.ColorsUsed);
  // Colours important is left zero.
  Put32(b, 0);
  b.insert(b.end(), s.Extra.begin(), s.Extra.end());
  b.insert(b.end(), s.Pixels.begin(), s.Pixels.end());
  return std::string(b.begin(), b.end());
}

// Loads a hand-made file into a component that holds a 3x3 picture before.
struct TLoaded {
  TImageComponent C;
  bool Kept = false;  // the previous picture is still there
};

// Fills the component with a 3x3 24-bit picture before loading. Kept is then true only if the size
// is still 3x3, so a failed load that leaves the old picture shows as Kept. A file that is itself
// 3x3 would look the same.
void Load(const std::string& content, TLoaded& out, const std::string& name = "t.bmp") {
  test::TempDir dir;
  test::WriteFile(dir / name, content);
  out.C.Bitmap().Allocate(3, 3, pf24Bit);
  out.C.LoadFromFile(dir / name);
  out.Kept = out.C.Bitmap().Width() == 3 && out.C.Bitmap().Height() == 3;
}

// Each colour becomes a 4-byte entry of blue, green, red and a zero byte, so n colours give 4n
// bytes.
Bytes Palette(std::initializer_list<TRGB> colors) {
  Bytes b;
  for (const TRGB& c : colors) b.insert(b.end(), {c.b, c.g, c.r, 0});
  return b;
}

TEST(BmpRead, OneBitWhiteBlackPaletteKeepsOneAsWhite) {
  TBmpSpec s;
  s.Width = 3;
  s.Bits = 1;
  s.ColorsUsed = 2;
  s.Extra = Palette({MakeRGB(255, 255, 255), MakeRGB(0, 0, 0)});
  // One row of 3 bits fits in a byte and is padded to 4 bytes. 0x40 is 0100 0000, so pixels 0, 1
  // and 2 take palette entries white, black and white.
  s.Pixels = {0x40, 0, 0, 0};  // bits 0 1 0
  TLoaded l;
  Load(MakeBmp(s), l);
  ASSERT_FALSE(l.C.Aborting()) << l.C.LastError();
  ASSERT_EQ(l.C.Bitmap().PixelFormat(), pf1Bit);
  EXPECT_TRUE(l.C.Bitmap().BitAt(0, 0)) << "file bit 0 names white";
  EXPECT_FALSE(l.C.Bitmap().BitAt(1, 0));
  EXPECT_TRUE(l.C.Bitmap().BitAt(2, 0));
}

TEST(BmpRead, IndexOutsideThePaletteTakesEntryZero) {
  TBmpSpec s;
  s.Width = 2;
  s.Bits = 8;
  s.ColorsUsed = 2;
  s.Extra = Palette({MakeRGB(10, 20, 30), MakeRGB(40, 50, 60)});
  // Index 200 is past the two palette entries. The row of two bytes is padded to four.
  s.Pixels = {1, 200, 0, 0};
  TLoaded l;
  Load(MakeBmp(s), l);
  ASSERT_FALSE(l.C.Aborting()) << l.C.LastError();
  EXPECT_EQ(l.C.Bitmap().PixelAt(0, 0), MakeRGB(40, 50, 60));
  EXPECT_EQ(l.C.Bitmap().PixelAt(1, 0), MakeRGB(10, 20, 30));
  // The count follows ColorsUsed, 2, not the 256 an 8-bit palette could hold.
  EXPECT_EQ(l.C.FormatParams().ColorMapCount, 2);
}

TEST(BmpRead, BitFieldsWithAZeroMaskGiveZero) {
  TBmpSpec s;
  s.Width = 1;
  s.Bits = 16;
  s.Compression = 3;
  // Three 32-bit little-endian masks in red, green, blue order. The green mask is zero, so green
  // always reads 0.
  s.Extra = {0x00, 0xF8, 0, 0, 0, 0, 0, 0, 0x1F, 0, 0, 0};  // red F800, green 0, blue 1F
  s.Pixels = {0xFF, 0xFF, 0, 0};
  TLoaded l;
  Load(MakeBmp(s), l);
  ASSERT_FALSE(l.C.Aborting()) << l.C.LastError();
  // 0xFFFF under mask F800 gives 31 and under 1F gives 31, and 31 scales to 255 in both cases.
  EXPECT_EQ(l.C.Bitmap().PixelAt(0, 0), MakeRGB(0xFF, 0, 0xFF)) << "5-bit 31 scales to 255";
  EXPECT_EQ(l.C.FormatParams().BitsPerSample, 5);
}

TEST(BmpRead, ResolutionIsClampedAndZeroMeansTheScreen) {
  struct {
    std::int32_t Ppm;
    int Dpi;
  } cases[] = {{3780, 96}, {0, kScreenDpi}, {-5, kScreenDpi}, {1, 1}, {0x7FFFFFFF, 65535}};
  for (const auto& t : cases) {
    TBmpSpec s;
    s.PelsPerMeter = t.Ppm;
    // A 2x1 24-bit row is 6 bytes, padded to 8.
    s.Pixels = Bytes(8, 0);
    TLoaded l;
    Load(MakeBmp(s), l);
    ASSERT_FALSE(l.C.Aborting()) << l.C.LastError();
    // 3780 x 0.0254 = 96.01, giving 96. One pixel per metre would be 0.0254 dpi but is raised to
    // 1. 0x7FFFFFFF is capped at 65535. Zero and negative values give kScreenDpi.
    EXPECT_EQ(l.C.FormatParams().DpiX, t.Dpi) << t.Ppm;
  }
}

// Every case must abort, leave an error text and keep the 3x3 picture. The last two cases change
// the second signature byte and cut the file 30 bytes in, inside the info header.
TEST(BmpRead, UnusableFilesAbortAndKeepThePicture) {
  TBmpSpec zeroWidth;
  zeroWidth.Width = 0;
  TBmpSpec huge;
  huge.Width = 100000;
  huge.Height = 100000;
  TBmpSpec bits7;
  bits7.Bits = 7;
  TBmpSpec jpeg;
  jpeg.Compression = 4;
  TBmpSpec rleTooLong;  // declared run-length data beyond the end of the file
  rleTooLong.Bits = 8;
  rleTooLong.Compression = 1;
  rleTooLong.Extra = Palette({MakeRGB(1, 2, 3)});
  // A run of two pixels of index 0, then 0,1, which ends the bitmap. The data itself is complete,
  // and only the header's file size claims 100 more bytes.
  rleTooLong.Pixels = {2, 0, 0, 1};
  rleTooLong.FileSizeDelta = 100;
  TBmpSpec rle4With8Bits;
  rle4With8Bits.Bits = 8;
  // Compression 2 with an 8-bit depth, and no pixel data at all.
  rle4With8Bits.Compression = 2;
  struct {
    const char* Name;
    std::string File;
  } cases[] = {
      {"zero width", MakeBmp(zeroWidth)},
      {"beyond the pixel limit", MakeBmp(huge)},
      {"bit count 7", MakeBmp(bits7)},
      {"JPEG compression", MakeBmp(jpeg)},
      {"run-length data longer than the file", MakeBmp(rleTooLong)},
      {"RLE4 with 8 bits", MakeBmp(rle4With8Bits)},
      {"signature", "BX" + MakeBmp(TBmpSpec{}).substr(2)},
      {"header cut", MakeBmp(TBmpSpec{}).substr(0, 30)},
  };
  for (const auto& t : cases) {
    TLoaded l;
    Load(t.File, l);
    EXPECT_TRUE(l.C.Aborting()) << t.Name;
    EXPECT_FALSE(l.C.LastError().empty()) << t.Name;
    EXPECT_TRUE(l.Kept) << t.Name;
  }
}

TEST(BmpRead, TruncatedRowsAbortWithTheRowsRead) {
  TBmpSpec s;
  s.Width = 1;
  s.Height = 3;
  // Each 1-pixel 24-bit row is 3 bytes padded to 4, so only 8 of the 12 bytes are present. The
  // first stored row lands at y = 2, and its bytes 1 2 3 are blue, green, red, read as RGB(3, 2,
  // 1).
  s.Pixels = {1, 2, 3, 0, 4, 5, 6, 0};  // two of three rows, bottom first
  TLoaded l;
  Load(MakeBmp(s), l);
  EXPECT_TRUE(l.C.Aborting());
  // The aborted load still leaves a bitmap of full height holding the rows that were read.
  ASSERT_EQ(l.C.Bitmap().Height(), 3);
  EXPECT_EQ(l.C.Bitmap().PixelAt(0, 2), MakeRGB(3, 2, 1));
}

TEST(BmpRead, RunLengthDataStaysInsideTheImage) {
  TBmpSpec s;
  s.Width = 4;
  s.Height = 2;
  s.Bits = 8;
  s.Compression = 1;
  s.Extra = Palette({MakeRGB(0, 0, 0), MakeRGB(255, 0, 0), MakeRGB(0, 255, 0)});
  // Rows are decoded bottom first, so the first row is y = 1. The final 7,1 run is never applied,
  // because the move past the top ends decoding without an end-of-bitmap code and without
  // aborting.
  s.Pixels = {
      200, 1,           // a run far past the row end: cut at 4 pixels
      0,   2, 250, 0,   // a move far to the right: stays at the row end
      0,   0,           // next row
      0,   5, 2, 2, 2, 2, 2, 0,  // five literals into four pixels
      0,   2, 0, 200,   // a move past the top row ends decoding
      7,   1,
  };
  TLoaded l;
  Load(MakeBmp(s), l);
  ASSERT_FALSE(l.C.Aborting()) << l.C.LastError();
  for (int x = 0; x < 4; ++x) {
    EXPECT_EQ(l.C.Bitmap().PixelAt(x, 1), MakeRGB(255, 0, 0)) << x;
    EXPECT_EQ(l.C.Bitmap().PixelAt(x, 0), MakeRGB(0, 255, 0)) << x;
  }
}

TEST(BmpRead, RunLengthDataEndingEarlyAborts) {
  TBmpSpec s;
  s.Width = 4;
  s.Height = 2;
  s.Bits = 8;
  s.Compression = 1;
  s.Extra = Palette({MakeRGB(0, 0, 0), MakeRGB(255, 0, 0)});
  // 4,1 fills the bottom row and 0,0 ends the line. The data then stops with neither the top row
  // nor 0,1, which aborts, unlike the move past the top in the previous test.
  s.Pixels = {4, 1, 0, 0};  // one row of two, no end of bitmap
  TLoaded l;
  Load(MakeBmp(s), l);
  EXPECT_TRUE(l.C.Aborting());
}

TEST(BmpRle, EncodesRunsAndLiterals) {
  Bytes out;
  // 7 7 7 becomes the run 03 07. 1 and 2 are written as two runs of one, not as a literal, and a 9
  // 9 run follows. 00 00 ends the line.
  EncodeBmpRleRow(Bytes{7, 7, 7, 1, 2, 9, 9}, false, out);
  EXPECT_EQ(out, (Bytes{0x03, 0x07, 0x01, 0x01, 0x01, 0x02, 0x02, 0x09, 0x00, 0x00}));
  out.clear();
  // The literal 0 3 1 2 3 takes a zero pad byte to keep the code an even length, then comes the
  // run 02 04.
  EncodeBmpRleRow(Bytes{1, 2, 3, 4, 4}, false, out);
  EXPECT_EQ(out, (Bytes{0, 3, 1, 2, 3, 0, 2, 4, 0, 0})) << "odd literal count padded";
  out.clear();
  // In RLE4, runs alternate the two nibbles of their byte: 1 2 becomes 2 0x12 and 5 5 5 becomes 3
  // 0x55. The three literals 3 4 6 fill two bytes, 0x34 0x60, an even count, so no pad is added.
  EncodeBmpRleRow(Bytes{1, 2, 5, 5, 5, 3, 4, 6}, true, out);
  EXPECT_EQ(out, (Bytes{2, 0x12, 3, 0x55, 0, 3, 0x34, 0x60, 0, 0}));
}

TEST(BmpRle, RoundTripsLongAndMixedRows) {
  // The fixed seed makes the rows the same on every run. Lengths near 255 and 256 reach the
  // largest count one byte can hold.
  std::mt19937 rng(3);
  for (bool rle4 : {false, true}) {
    for (int n : {1, 2, 3, 254, 255, 256, 257, 600, 1000}) {
      Bytes row(static_cast<std::size_t>(n));
      for (std::size_t i = 0; i < row.size(); ++i)
        row[i] = static_cast<std::uint8_t>((i / (1 + rng() % 40) % 3 == 0 ? rng() : i / 300) % (rle4 ? 16 : 256));
      Bytes code;
      EncodeBmpRleRow(row, rle4, code);
      // The encoded row ends with an end-of-line code only, so 0,1 is added to end the bitmap for
      // the decoder.
      code.insert(code.end(), {0, 1});
      // 0xEE fills the buffer so that any pixel the decoder skips does not match the row. For
      // RLE4, 0xEE is never a value the row holds.
      Bytes back(row.size(), 0xEE);
      ASSERT_FALSE(DecodeBmpRle(code, rle4, n, 1, back).Failed());
      EXPECT_EQ(back, row) << n << (rle4 ? " RLE4" : " RLE8");
    }
  }
}

// --- writing ------------------------------------------------------------------

TWorkBitmap Picture(int w, int h, int colors) {
  // Gives pixel (x, y) the colour index ((x/3)*5 + 3y) mod colors; for example, x = 7, y = 1 with
  // 16 colours gives 13. At 37x11 the index never exceeds 90, so 1000 colours leaves it unreduced.
  // Channel values wrap in the uint8_t casts.
  TWorkBitmap b;
  b.Allocate(w, h, pf24Bit);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int i = ((x / 3) * 5 + y * 3) % colors;  // short runs and changes
      b.SetPixel(x, y, MakeRGB(static_cast<std::uint8_t>(i * 53), static_cast<std::uint8_t>(i * 17),
                               static_cast<std::uint8_t>(250 - i * 7)));
    }
  return b;
}

// The first four fields go to FormatParams before saving. ExpectBits is the depth byte the file
// must hold, and OneBitSource starts from a pf1Bit bitmap.
struct TBmpWriteCase {
  int BitsPerSample;
  int SamplesPerPixel;
  int Version;
  int Compression;
  int ExpectBits;
  bool OneBitSource;
};

class BmpWrite : public testing::TestWithParam<TBmpWriteCase> {};

TEST_P(BmpWrite, ReadsBackToTheSamePixelsHereAndInImageMagick) {
  const TBmpWriteCase t = GetParam();
  test::TempDir dir;
  TImageComponent c;
  // The picture is given no more colours than the target depth holds, for example 16 at 4 bits, or
  // 2 at 1 bit.
  const int colors = t.ExpectBits == 24 ? 1000 : t.ExpectBits == 1 ? 2 : 1 << t.ExpectBits;
  if (t.OneBitSource) {
    c.Bitmap().Allocate(37, 11, pf1Bit);
    // 0x5B is 0101 1011, written into byte y % 4 of each row. A row of 37 pixels has 5 bytes, so
    // bytes 0-3 always exist.
    for (int y = 0; y < 11; ++y) c.Bitmap().Row(y)[y % 4] = 0x5B;
  } else {
    c.Bitmap() = Picture(37, 11, colors);
  }
  if (t.ExpectBits == 1 && !t.OneBitSource) {  // black and white: our reader shows 1-bit rows as such
    for (int y = 0; y < 11; ++y)
      for (int x = 0; x < 37; ++x)
        c.Bitmap().SetPixel(x, y, c.Bitmap().PixelAt(x, y) == c.Bitmap().PixelAt(0, 0) ? MakeRGB(255, 255, 255)
                                                                                      : MakeRGB(0, 0, 0));
  }
  TFormatParams& p = c.FormatParams();
  p.BitsPerSample = t.BitsPerSample;
  p.SamplesPerPixel = t.SamplesPerPixel;
  p.BmpVersion = static_cast<std::uint8_t>(t.Version);
  p.BmpCompression = static_cast<std::uint8_t>(t.Compression);
  p.DpiX = 300;
  p.DpiY = 72;
  // Taken before saving, so the read-back is compared with the pixels as set up.
  const test::TRgbaImage original = test::ToRgba(c.Bitmap(), c.Alpha());
  const std::string path = dir / "out.bmp";
  c.SaveToFileBMP(path);
  ASSERT_FALSE(c.Aborting()) << c.LastError();
  const std::string file = test::ReadFile(path);
  const int infoSize = static_cast<std::uint8_t>(file[14]);
  // Version 2 must give the 12-byte header, version 3 the 64-byte one, and all other versions the
  // 40-byte one.
  EXPECT_EQ(infoSize, t.Version == 2 ? 12 : t.Version == 3 ? 64 : 40);
  // The depth field comes after the 14-byte file header, the header size and the width, height and
  // plane fields. Those are 2 bytes each in the 12-byte header, giving offset 24, and 4, 4 and 2
  // bytes in the others, giving 28.
  const int bitsAt = infoSize == 12 ? 24 : 28;
  EXPECT_EQ(static_cast<std::uint8_t>(file[static_cast<std::size_t>(bitsAt)]), t.ExpectBits);
  if (t.ExpectBits != 24) {
    EXPECT_EQ(p.ColorMapCount, 1 << t.ExpectBits) << "the written palette goes to the record";
  }

  TImageComponent back;
  back.LoadFromFile(path);
  ASSERT_FALSE(back.Aborting()) << back.LastError();
  EXPECT_EQ(test::CompareRgba(test::ToRgba(back.Bitmap(), back.Alpha()), original, false), "");
  // Run-length coding survives only at 4 or 8 bits and outside the 12-byte header. For example,
  // {16,3,1,1,24} asks for it but reads back as 0.
  EXPECT_EQ(back.FormatParams().BmpCompression, t.Compression == 1 && infoSize != 12 && t.ExpectBits <= 8 &&
                                                        t.ExpectBits >= 4
                                                    ? 1
                                                    : 0);
  // The 12-byte header holds no resolution fields.
  if (infoSize != 12) {
    EXPECT_EQ(back.FormatParams().DpiX, 300);
    EXPECT_EQ(back.FormatParams().DpiY, 72);
  }
  // ImageMagick 6 takes the palette of a 64-byte header as 3-byte entries
  // (PIL and the header's own definition use 4).
  if (test::HaveTool("/usr/bin/convert") && !(infoSize == 64 && t.ExpectBits != 24)) {
    test::TRgbaImage peer;
    ASSERT_EQ(test::DecodeWithImageMagick(path, peer), "");
    EXPECT_EQ(test::CompareRgba(peer, original, false), "") << "ImageMagick";
  }
  // PIL misreads the literal runs of RLE4.
  const bool rle4 = file[30] == 2 && infoSize != 12;
  if (test::HaveTool("/usr/bin/python3") && !rle4) {
    test::TRgbaImage peer;
    ASSERT_EQ(test::DecodeWithPil(path, peer), "");
    EXPECT_EQ(test::CompareRgba(peer, original, false), "") << "PIL";
  }
}

// Each entry lists bits per sample, samples per pixel, header version, compression, expected depth
// and one-bit source. For example, {8,3,0,1,24,true} writes a one-bit picture as 24-bit.
INSTANTIATE_TEST_SUITE_P(
    Layouts, BmpWrite,
    testing::Values(TBmpWriteCase{8, 3, 1, 0, 24, false}, TBmpWriteCase{8, 3, 2, 0, 24, false},
                    TBmpWriteCase{8, 3, 3, 0, 24, false}, TBmpWriteCase{8, 3, 0, 1, 24, true},
                    TBmpWriteCase{8, 1, 1, 0, 8, false}, TBmpWriteCase{8, 1, 1, 1, 8, false},
                    TBmpWriteCase{8, 1, 2, 1, 8, false}, TBmpWriteCase{8, 1, 3, 1, 8, false},
                    TBmpWriteCase{4, 1, 1, 0, 4, false}, TBmpWriteCase{4, 1, 1, 1, 4, false},
                    TBmpWriteCase{4, 1, 2, 0, 4, false}, TBmpWriteCase{4, 3, 1, 1, 4, true},
                    TBmpWriteCase{4, 1, 3, 0, 4, false},
                    TBmpWriteCase{1, 1, 1, 0, 1, false}, TBmpWriteCase{1, 1, 2, 1, 1, true},
                    TBmpWriteCase{1, 1, 3, 0, 1, true}, TBmpWriteCase{16, 3, 1, 1, 24, false}));

TEST(BmpWriteFields, TwoColoursGiveAOneBitFileWithTheDarkerFirst) {
  PICTARO_SKIP_WITHOUT_TOOL("/usr/bin/convert");
  test::TempDir dir;
  TImageComponent c;
  c.Bitmap().Allocate(3, 1, pf24Bit);
  c.Bitmap().SetPixel(0, 0, MakeRGB(255, 0, 0));
  c.Bitmap().SetPixel(1, 0, MakeRGB(0, 0, 255));
  c.Bitmap().SetPixel(2, 0, MakeRGB(255, 0, 0));
  c.FormatParams().BitsPerSample = 1;
  c.SaveToFileBMP(dir / "rb.bmp");
  ASSERT_FALSE(c.Aborting()) << c.LastError();
  // The saved palette lists blue before red, and the record keeps it after saving.
  EXPECT_EQ(c.FormatParams().ColorMap, (std::vector<TRGB>{MakeRGB(0, 0, 255), MakeRGB(255, 0, 0)}));
  test::TRgbaImage peer;
  ASSERT_EQ(test::DecodeWithImageMagick(dir / "rb.bmp", peer), "");
  EXPECT_EQ(test::CompareRgba(peer, test::ToRgba(c.Bitmap(), TAlphaMask{}), false), "");
  TImageComponent back;  // our reader shows the palette colours
  back.LoadFromFile(dir / "rb.bmp");
  // Unlike the white-and-black file in the first read test, this palette is read back as 24-bit
  // colour.
  ASSERT_EQ(back.Bitmap().PixelFormat(), pf24Bit);
  EXPECT_EQ(back.Bitmap().PixelAt(0, 0), MakeRGB(255, 0, 0));
  EXPECT_EQ(back.Bitmap().PixelAt(1, 0), MakeRGB(0, 0, 255));
}

TEST(BmpWriteFields, TwentyFourBitDefaults) {
  PICTARO_SKIP_WITHOUT_CORPUS();
  test::TempDir dir;
  TImageComponent c;
  c.LoadFromFile(test::CorpusDir() + "/bmp/24bit.bmp");
  c.SaveToFile(dir / "again.bmp");
  ASSERT_FALSE(c.Aborting()) << c.LastError();
  const std::string f = test::ReadFile(dir / "again.bmp");
  // Reads four bytes little-endian. Casting each byte to uint8_t before widening keeps bytes above
  // 0x7F from sign-extending.
  auto le32 = [&f](std::size_t at) {
    return std::uint32_t(static_cast<std::uint8_t>(f[at])) | std::uint32_t(static_cast<std::uint8_t>(f[at + 1])) << 8 |
           std::uint32_t(static_cast<std::uint8_t>(f[at + 2])) << 16 |
           std::uint32_t(static_cast<std::uint8_t>(f[at + 3])) << 24;
  };
  EXPECT_EQ(le32(2), f.size()) << "file size";
  // 54 is 14 + 40, so no palette or masks come before the pixels.
  EXPECT_EQ(le32(10), 54u) << "data offset";
  EXPECT_EQ(le32(14), 40u);
  EXPECT_EQ(static_cast<std::uint8_t>(f[28]), 24);
  EXPECT_EQ(le32(34), f.size() - 54) << "image data size";
  // 16777216 is 2^24, the number of 24-bit colours.
  EXPECT_EQ(le32(50), 16777216u) << "colours important";
}

TEST(BmpWriteFields, RleSettingOfAnEarlierBmpAppliesToAPictureFromAGif) {
  PICTARO_SKIP_WITHOUT_CORPUS();
  test::TempDir dir;
  TImageComponent c;
  c.LoadFromFile(test::CorpusDir() + "/bmp/8bit_rle8.bmp");
  // The GIF load leaves BmpCompression from the earlier RLE8 file in place, so the BMP saved next
  // is 8-bit RLE8 with 256 colours used.
  c.LoadFromFile(test::CorpusDir() + "/gif/256colours.gif");
  ASSERT_FALSE(c.Aborting());
  c.SaveToFileBMP(dir / "x.bmp");
  const std::string f = test::ReadFile(dir / "x.bmp");
  EXPECT_EQ(static_cast<std::uint8_t>(f[28]), 8);
  EXPECT_EQ(static_cast<std::uint8_t>(f[30]), 1) << "RLE8";
  // Offset 46 holds the low 16 bits of colours used.
  EXPECT_EQ(static_cast<std::uint8_t>(f[46]) | static_cast<std::uint8_t>(f[47]) << 8, 256) << "colours used";
  TImageComponent back;
  back.LoadFromFile(dir / "x.bmp");
  ASSERT_FALSE(back.Aborting()) << back.LastError();
  // The reference is the GIF picture as the component holds it, with an empty alpha mask.
  EXPECT_EQ(test::CompareRgba(test::ToRgba(back.Bitmap(), back.Alpha()), test::ToRgba(c.Bitmap(), TAlphaMask{}), false),
            "");
}

}  // namespace
}  // namespace pictaro
