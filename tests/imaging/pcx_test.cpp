// PCX reading of hand-made files for the rules the corpus does not pin down,
// and writing every depth with and without run-length coding, read back by
// our reader, ImageMagick and PIL.
#include <gtest/gtest.h>

#include "imaging/image_component.h"
#include "support/reference_images.h"
#include "support/test_env.h"

namespace pictaro {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Header fields of a hand-made PCX file. The defaults describe a 2×1 picture of three 8-bit
// planes, run-length coded, with 2 bytes per plane line, so six decoded bytes make the whole
// image. Data is appended after the header unchanged.
struct TPcxSpec {
  int Bits = 8;
  int Planes = 3;
  int Width = 2;
  int Height = 1;
  int BytesPerLine = 2;
  int Encoding = 1;
  int DpiX = 72;
  int DpiY = 72;
  Bytes Data;
};

// Builds the 128-byte PCX header and appends Data. Byte 0 is the manufacturer (10), byte 1 the
// version (5), byte 2 the encoding and byte 3 the bits per plane. Then come little-endian words
// for the last column and row (the first ones stay 0) and for the two resolutions, with the plane
// count at 65 and bytes per line at 66.
std::string MakePcx(const TPcxSpec& s) {
  Bytes h(128, 0);
  h[0] = 10;
  h[1] = 5;
  h[2] = static_cast<std::uint8_t>(s.Encoding);
  h[3] = static_cast<std::uint8_t>(s.Bits);
  auto le16 = [&h](std::size_t at, int v) {
    h[at] = static_cast<std::uint8_t>(v);
    h[at + 1] = static_cast<std::uint8_t>(v >> 8);
  };
  // The header stores the last index, not the size: Width 2 is stored as 1, and Width 0 as -1,
  // which becomes the bytes FF FF.
  le16(8, s.Width - 1);
  le16(10, s.Height - 1);
  le16(12, s.DpiX);
  le16(14, s.DpiY);
  h[65] = static_cast<std::uint8_t>(s.Planes);
  le16(66, s.BytesPerLine);
  h.insert(h.end(), s.Data.begin(), s.Data.end());
  return std::string(h.begin(), h.end());
}

// Kept is true when the bitmap still has the 3×3 size it was given before the load, so a failed
// load can be shown to leave the earlier picture in place.
struct TLoaded {
  TImageComponent C;
  bool Kept = false;
};

// Writes content to a temporary t.pcx and loads it into a component that already holds a 3×3
// 24-bit bitmap. The size check afterwards tells whether the load replaced that bitmap.
void Load(const std::string& content, TLoaded& out) {
  test::TempDir dir;
  test::WriteFile(dir / "t.pcx", content);
  out.C.Bitmap().Allocate(3, 3, pf24Bit);
  out.C.LoadFromFile(dir / "t.pcx");
  out.Kept = out.C.Bitmap().Width() == 3 && out.C.Bitmap().Height() == 3;
}

TEST(PcxRead, RgbPlanesAndRecordFields) {
  TPcxSpec s;
  s.Data = {0xC2, 10, 20, 30, 0xC1, 200, 40};  // red: run of two 10s; green 20 30; blue (200) 40
  TLoaded l;
  Load(MakePcx(s), l);
  ASSERT_FALSE(l.C.Aborting()) << l.C.LastError();
  // The planes of a scan line come in turn, red, green, then blue, each BytesPerLine long, so
  // pixel 0 takes the first byte of each plane: 10, 20 and 200. The 200 needs the C1 prefix
  // because its top two bits are set.
  EXPECT_EQ(l.C.Bitmap().PixelAt(0, 0), MakeRGB(10, 20, 200));
  EXPECT_EQ(l.C.Bitmap().PixelAt(1, 0), MakeRGB(10, 30, 40));
  const TFormatParams& p = l.C.FormatParams();
  EXPECT_EQ(p.FileType, ftPCX);
  EXPECT_EQ(p.BitsPerSample, 8);
  EXPECT_EQ(p.SamplesPerPixel, 3);
  EXPECT_EQ(p.PcxVersion, 5);
  EXPECT_EQ(p.DpiX, 72);
}

TEST(PcxRead, OneResolutionOfZeroGivesTheScreensForBoth) {
  TPcxSpec s;
  s.DpiX = 300;
  s.DpiY = 0;
  // Six literal bytes of 1 fill 2 bytes × 3 planes of the single row. Values below 0xC0 need no
  // run prefix.
  s.Data = Bytes(6, 1);
  TLoaded l;
  Load(MakePcx(s), l);
  ASSERT_FALSE(l.C.Aborting()) << l.C.LastError();
  EXPECT_EQ(l.C.FormatParams().DpiX, kScreenDpi);
  EXPECT_EQ(l.C.FormatParams().DpiY, kScreenDpi);
}

TEST(PcxRead, UnusableFilesAbortAndKeepThePicture) {
  TPcxSpec narrow;  // 2 bytes per line cannot hold 20 pixels
  narrow.Width = 20;
  TPcxSpec twoBits;
  twoBits.Bits = 2;
  twoBits.Planes = 1;
  TPcxSpec sixteen;
  sixteen.Bits = 16;
  TPcxSpec encoding;
  encoding.Encoding = 3;
  TPcxSpec empty;
  empty.Width = 0;
  TPcxSpec noPalette;  // 8 bits x 1 plane but no room for the end palette
  noPalette.Planes = 1;
  noPalette.Data = {1, 2};
  // A default file with byte 0 changed from 10 to 11. The last case keeps only 100 of the 128
  // header bytes.
  std::string bad = MakePcx(TPcxSpec{});
  bad[0] = 11;
  struct {
    const char* Name;
    std::string File;
  } cases[] = {{"bytes per line too small", MakePcx(narrow)}, {"2 bits x 1 plane", MakePcx(twoBits)},
               {"16 bits", MakePcx(sixteen)},                {"encoding 3", MakePcx(encoding)},
               {"width 0", MakePcx(empty)},                  {"no end palette", MakePcx(noPalette)},
               {"manufacturer", bad},                        {"header cut", MakePcx(TPcxSpec{}).substr(0, 100)}};
  // Every case must abort and leave the 3×3 picture in place, and the case name appears in any
  // failure message.
  for (const auto& t : cases) {
    TLoaded l;
    Load(t.File, l);
    EXPECT_TRUE(l.C.Aborting()) << t.Name;
    EXPECT_TRUE(l.Kept) << t.Name;
  }
}

TEST(PcxRead, ScanLinesEndingEarlyAbortWithTheRowsRead) {
  TPcxSpec s;
  s.Height = 3;
  s.Data = {0xC6, 9};  // the first row only
  TLoaded l;
  Load(MakePcx(s), l);
  // 0xC6 is a run of six 9s, exactly one row of 3 planes × 2 bytes. Rows 1 and 2 are missing, yet
  // the bitmap is expected at full height with row 0 filled.
  EXPECT_TRUE(l.C.Aborting());
  ASSERT_EQ(l.C.Bitmap().Height(), 3);
  EXPECT_EQ(l.C.Bitmap().PixelAt(1, 0), MakeRGB(9, 9, 9));
}

TEST(PcxRead, RunLongerThanTheImageStopsAtItsEnd) {
  TPcxSpec s;
  s.Data = {0xFF, 7};  // a run of 63 for 6 bytes of image
  TLoaded l;
  Load(MakePcx(s), l);
  // The run's low six bits give 63 copies, far more than the 6 bytes the picture needs. The
  // surplus is expected to be dropped without an error.
  ASSERT_FALSE(l.C.Aborting()) << l.C.LastError();
  EXPECT_EQ(l.C.Bitmap().PixelAt(1, 0), MakeRGB(7, 7, 7));
}

// --- writing ------------------------------------------------------------------

TWorkBitmap Picture(int w, int h, int colors) {
  TWorkBitmap b;
  b.Allocate(w, h, pf24Bit);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The colour index comes from the column group and the row, so each group of four pixels in
      // a row shares a colour, which gives the run-length coder runs. For example, x = 5, y = 1,
      // colors 16 gives (1·7 + 3) % 16 = 10, which is RGB(225, 34, 242) once the uint8 casts wrap
      // 290 and 1010.
      const int i = ((x / 4) * 7 + y * 3) % colors;
      b.SetPixel(x, y, MakeRGB(static_cast<std::uint8_t>(255 - i * 3), static_cast<std::uint8_t>(i * 29),
                               static_cast<std::uint8_t>(i * 101)));
    }
  return b;
}

// One write case holds the record's bits per sample, samples per pixel and compression, and the
// picture width. It also holds the bits × planes expected in the written header and whether the
// source is a 1-bit bitmap instead of a 24-bit one.
struct TPcxWriteCase {
  int BitsPerSample;
  int SamplesPerPixel;
  bool Compression;
  int Width;
  int ExpectDepth;
  bool OneBitSource;
};

class PcxWrite : public testing::TestWithParam<TPcxWriteCase> {};

TEST_P(PcxWrite, ReadsBackToTheSamePixelsHereAndInPeers) {
  const TPcxWriteCase t = GetParam();
  test::TempDir dir;
  TImageComponent c;
  const int h = 9;
  if (t.OneBitSource) {
    c.Bitmap().Allocate(t.Width, h, pf1Bit);
    for (int y = 0; y < h; ++y) c.Bitmap().Row(y)[y % 3] = 0xC3;
  } else if (t.ExpectDepth == 1) {  // black and white: 1-bit rows read back as such
    c.Bitmap() = Picture(t.Width, h, 2);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < t.Width; ++x)
        c.Bitmap().SetPixel(x, y, c.Bitmap().PixelAt(x, y) == c.Bitmap().PixelAt(0, 0) ? MakeRGB(0, 0, 0)
                                                                                        : MakeRGB(255, 255, 255));
  } else {
    // Paletted depths get at most 2^depth indices, 16 for 4 bits and 256 for 8, so the picture
    // fits the palette and can read back exactly. The 24-bit limit of 500 is never reached at
    // these sizes: at width 37 the largest index is 9·7 + 8·3 = 87.
    c.Bitmap() = Picture(t.Width, h, t.ExpectDepth == 24 ? 500 : 1 << t.ExpectDepth);
  }
  TFormatParams& p = c.FormatParams();
  p.BitsPerSample = t.BitsPerSample;
  p.SamplesPerPixel = t.SamplesPerPixel;
  p.PcxCompression = t.Compression;
  p.DpiX = 150;
  p.DpiY = 200;
  const test::TRgbaImage original = test::ToRgba(c.Bitmap(), c.Alpha());
  const std::string path = dir / "out.pcx";
  c.SaveToFilePCX(path);
  ASSERT_FALSE(c.Aborting()) << c.LastError();
  const std::string f = test::ReadFile(path);
  // Offsets 3, 65 and 66–67 hold the header's bits per plane, plane count and little-endian bytes
  // per line.
  const int planes = static_cast<std::uint8_t>(f[65]);
  const int bits = static_cast<std::uint8_t>(f[3]);
  EXPECT_EQ(bits * planes, t.ExpectDepth);
  const int bpl = static_cast<std::uint8_t>(f[66]) | static_cast<std::uint8_t>(f[67]) << 8;
  // Bytes per line must be even and hold Width × bits bits. Width 37 at 4 bits needs 148 bits, or
  // 18.5 bytes, so at least 20 once made even.
  EXPECT_EQ(bpl % 2, 0);
  EXPECT_GE(bpl * 8, t.Width * bits);
  // An 8-bit file ends with the 0x0C marker and 256 RGB triples, 769 bytes in all, so the marker
  // sits 769 bytes before the end.
  const bool endPalette = f.size() > 769 && static_cast<std::uint8_t>(f[f.size() - 769]) == 0x0C;
  if (t.ExpectDepth == 8) {
    EXPECT_TRUE(endPalette);
  }

  // The file is read back by this library first, then by ImageMagick and PIL when they are
  // installed. Each result is compared with the pixels captured before saving.
  TImageComponent back;
  back.LoadFromFile(path);
  ASSERT_FALSE(back.Aborting()) << back.LastError();
  EXPECT_EQ(test::CompareRgba(test::ToRgba(back.Bitmap(), back.Alpha()), original, false), "");
  EXPECT_EQ(back.FormatParams().DpiX, 150);
  EXPECT_EQ(back.FormatParams().DpiY, 200);
  // ImageMagick 6 draws 1-bit PCX inverted; PIL reads neither 4-bit packed
  // nor uncompressed PCX.
  if (test::HaveTool("/usr/bin/convert") && t.ExpectDepth != 1) {
    test::TRgbaImage peer;
    ASSERT_EQ(test::DecodeWithImageMagick(path, peer), "");
    EXPECT_EQ(test::CompareRgba(peer, original, false), "") << "ImageMagick";
  }
  if (test::HaveTool("/usr/bin/python3") && t.ExpectDepth != 4 && t.Compression) {
    test::TRgbaImage peer;
    ASSERT_EQ(test::DecodeWithPil(path, peer), "");
    EXPECT_EQ(test::CompareRgba(peer, original, false), "") << "PIL";
  }
}

// The record settings 16 bits, two samples and 2 bits are each expected to come out as 24-bit
// files.
INSTANTIATE_TEST_SUITE_P(Depths, PcxWrite,
                         testing::Values(TPcxWriteCase{8, 3, true, 37, 24, false},
                                         TPcxWriteCase{8, 3, false, 37, 24, false},
                                         TPcxWriteCase{8, 3, true, 20, 24, true},
                                         TPcxWriteCase{8, 1, true, 37, 8, false},
                                         TPcxWriteCase{8, 1, false, 38, 8, false},
                                         TPcxWriteCase{4, 1, true, 37, 4, false},
                                         TPcxWriteCase{4, 1, false, 5, 4, true},
                                         TPcxWriteCase{1, 1, true, 37, 1, false},
                                         TPcxWriteCase{1, 1, false, 100, 1, true},
                                         TPcxWriteCase{16, 3, true, 37, 24, false},   // 48 bits
                                         TPcxWriteCase{8, 2, true, 37, 24, false},    // gray with alpha
                                         TPcxWriteCase{2, 1, true, 37, 24, false}));  // 2 bits

// A 100-wide 24-bit picture saved with the default record gives 100 bytes per plane line, three
// planes and palette information 0.
TEST(PcxWriteFields, BytesPerLineAndPalettes) {
  test::TempDir dir;
  TImageComponent c;
  c.Bitmap() = Picture(100, 2, 50);
  c.SaveToFilePCX(dir / "rgb.pcx");
  std::string f = test::ReadFile(dir / "rgb.pcx");
  EXPECT_EQ(static_cast<std::uint8_t>(f[66]), 100);
  EXPECT_EQ(static_cast<std::uint8_t>(f[65]), 3);
  EXPECT_EQ(static_cast<std::uint8_t>(f[68]), 0) << "palette information 0 for 24 bits";

  // At 1 bit per sample the 100 pixels need 13 bytes, and the writer is expected to round this up
  // to 14.
  c.FormatParams().BitsPerSample = 1;
  c.SaveToFilePCX(dir / "bw.pcx");
  f = test::ReadFile(dir / "bw.pcx");
  EXPECT_EQ(static_cast<std::uint8_t>(f[66]), 14) << "13 rounded up to even";

  c.FormatParams().BitsPerSample = 8;
  c.FormatParams().SamplesPerPixel = 1;
  // PcxVersion goes into header byte 1. An 8-bit single-plane file must be longer than the header
  // plus the 769-byte end palette.
  c.FormatParams().PcxVersion = 3;
  c.SaveToFilePCX(dir / "pal.pcx");
  f = test::ReadFile(dir / "pal.pcx");
  EXPECT_EQ(static_cast<std::uint8_t>(f[1]), 3) << "version byte";
  ASSERT_GT(f.size(), 128u + 769u);
  EXPECT_EQ(static_cast<std::uint8_t>(f[f.size() - 769]), 0x0C);
}

TEST(PcxWriteFields, RunLengthCodeOfOneLine) {
  test::TempDir dir;
  TImageComponent c;
  // 5 pixels at 8 bits give 5 bytes per plane line, padded to 6 to stay even.
  c.Bitmap().Allocate(5, 1, pf24Bit);
  const std::uint8_t red[5] = {7, 7, 200, 3, 3};
  for (int x = 0; x < 5; ++x) c.Bitmap().SetPixel(x, 0, MakeRGB(red[x], 0, 0));
  c.SaveToFilePCX(dir / "l.pcx");
  const std::string f = test::ReadFile(dir / "l.pcx");
  // Red line 7 7 200 3 3 0 (padded to 6): (C2 07) (C1 C8) (C2 03) 00; green and blue: six zeros.
  EXPECT_EQ(f.substr(128, 7), std::string("\xC2\x07\xC1\xC8\xC2\x03\x00", 7));
  // The file ends right after the two runs of six zeros, 139 bytes in all, so a 24-bit file
  // carries no end palette.
  EXPECT_EQ(f.substr(135), std::string("\xC6\x00\xC6\x00", 4));
}

}  // namespace
}  // namespace pictaro
