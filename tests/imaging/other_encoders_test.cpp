// Files as other programs write them: constructs that the format allows
// but that our own writers never produce, built byte by byte here (or by
// Debian tools) and compared with what other readers show.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "imaging/image_component.h"
#include "imaging/tiff_builder.h"
#include "support/reference_images.h"
#include "support/test_env.h"

namespace pictaro {
namespace {

using Bytes = std::vector<std::uint8_t>;

void Le16(Bytes& b, int v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Le32(Bytes& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

std::string AsString(const Bytes& b) { return std::string(b.begin(), b.end()); }

void LoadBytes(TImageComponent& c, const test::TempDir& dir, const std::string& name, const Bytes& file) {
  test::WriteFile(dir / name, AsString(file));
  c.LoadFromFile(dir / name);
}

// --- GIF ---------------------------------------------------------------------

// LZW codes least significant bit first.
class TLsbCodes {
 public:
  void Put(int code, int width) {
    for (int i = 0; i < width; ++i, ++count_) {
      if (count_ % 8 == 0) bytes_.push_back(0);
      if ((code >> i) & 1) bytes_.back() |= static_cast<std::uint8_t>(1 << (count_ % 8));
    }
  }
  const Bytes& Data() const { return bytes_; }

 private:
  std::size_t count_ = 0;
  Bytes bytes_;
};

struct TGifFrame {
  int Left = 0, Top = 0, Width = 0, Height = 0;
  int Transparent = -1;  // index, or -1 for no graphic control extension
};

// A GIF89a file with a global table of `table` (2^n entries), one frame,
// image data of minimum code size `minCodeSize` and the codes `codes`.
Bytes GifFile(int screenW, int screenH, int background, const std::vector<TRGB>& table, const TGifFrame& f,
              int minCodeSize, const Bytes& codes) {
  Bytes b{'G', 'I', 'F', '8', '9', 'a'};
  Le16(b, screenW);
  Le16(b, screenH);
  int sizeCode = 0;
  while ((2u << sizeCode) < table.size()) ++sizeCode;
  b.push_back(static_cast<std::uint8_t>(0x80 | sizeCode));
  b.push_back(static_cast<std::uint8_t>(background));
  b.push_back(0);
  for (const TRGB& c : table) b.insert(b.end(), {c.r, c.g, c.b});
  if (f.Transparent >= 0) b.insert(b.end(), {0x21, 0xF9, 4, 1, 0, 0, static_cast<std::uint8_t>(f.Transparent), 0});
  b.push_back(0x2C);
  Le16(b, f.Left);
  Le16(b, f.Top);
  Le16(b, f.Width);
  Le16(b, f.Height);
  b.push_back(0);
  b.push_back(static_cast<std::uint8_t>(minCodeSize));
  for (std::size_t i = 0; i < codes.size(); i += 255) {
    const std::size_t n = std::min<std::size_t>(255, codes.size() - i);
    b.push_back(static_cast<std::uint8_t>(n));
    b.insert(b.end(), codes.begin() + static_cast<std::ptrdiff_t>(i), codes.begin() + static_cast<std::ptrdiff_t>(i + n));
  }
  b.push_back(0);
  b.push_back(0x3B);
  return b;
}

std::vector<TRGB> DistinctColours(int n) {
  std::vector<TRGB> t;
  for (int i = 0; i < n; ++i)
    t.push_back(MakeRGB(static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                        static_cast<std::uint8_t>((i * 7) % 256)));
  return t;
}

// Streams that other encoders write: without a leading Clear, and going on
// with a full table (deferred clear) before a late Clear. giflib decodes
// both; so must we, to the same pixels.
TEST(OtherEncodersGif, StreamsWithoutLeadingClearAndWithDeferredClear) {
  PICTARO_SKIP_WITHOUT_TOOL("/usr/bin/gif2rgb");
  test::TempDir dir;
  for (bool leadingClear : {true, false}) {
    SCOPED_TRACE(leadingClear ? "leading Clear" : "no leading Clear");
    // m = 8: literals i % 256 until entry 4095 is defined, then codes at 12
    // bits that define nothing, a Clear, literals at 9 bits and End.
    TLsbCodes codes;
    int width = 9, nextFree = 258, pixels = 0;
    if (leadingClear) codes.Put(256, 9);
    const int literals = 1 + (4096 - 258);
    for (int i = 0; i < literals; ++i, ++pixels) {
      codes.Put(i % 256, width);
      if (i == 0) continue;
      if (++nextFree == (1 << width) && width < 12) ++width;
    }
    ASSERT_EQ(width, 12);
    for (int code : {5, 300, 4095, 1000, 77}) {
      codes.Put(code, 12);
      pixels += code < 256 ? 1 : 2;
    }
    codes.Put(256, 12);
    width = 9;
    nextFree = 258;
    for (int i = 0; pixels < 80 * 50; ++i, ++pixels) {
      codes.Put((i * 13) % 256, width);
      if (i > 0 && ++nextFree == (1 << width)) ++width;
    }
    codes.Put(257, width);
    const Bytes file = GifFile(80, 50, 0, DistinctColours(256), TGifFrame{0, 0, 80, 50}, 8, codes.Data());
    TImageComponent c;
    LoadBytes(c, dir, "deferred.gif", file);
    ASSERT_FALSE(c.Aborting()) << c.LastError();
    test::TRgbaImage peer;
    ASSERT_EQ(test::DecodeWithGif2Rgb(dir / "deferred.gif", 80, 50, peer), "");
    EXPECT_EQ(test::CompareRgba(test::ToRgba(c.Bitmap(), c.Alpha()), peer, false), "");
  }
}

// A first frame smaller than the screen shows at its position over the
// background (giflib's gif2rgb paints the same), or over transparency when
// the frame has a transparent colour.
TEST(OtherEncodersGif, FrameSmallerThanTheScreenIsPlacedOnIt) {
  PICTARO_SKIP_WITHOUT_TOOL("/usr/bin/gif2rgb");
  test::TempDir dir;
  const std::vector<TRGB> table = {MakeRGB(10, 20, 30), MakeRGB(200, 0, 0), MakeRGB(0, 0, 250), MakeRGB(9, 99, 9)};
  // A 3 x 2 frame of indices 1 1 3 / 3 3 1 at (2, 1) on a 7 x 4 screen,
  // m = 2 with a leading Clear.
  TLsbCodes codes;
  codes.Put(4, 3);
  for (int index : {1, 1, 3}) codes.Put(index, 3);
  for (int index : {3, 3}) codes.Put(index, 4);  // width 4 once entry 7 is defined
  codes.Put(1, 4);
  codes.Put(5, 4);
  const char* frame[] = {"113", "331"};
  struct TCase {
    const char* name;
    int transparent;
  };
  for (const TCase& tc : {TCase{"opaque", -1}, TCase{"transparent index 3", 3}}) {
    SCOPED_TRACE(tc.name);
    const Bytes file = GifFile(7, 4, 2, table, TGifFrame{2, 1, 3, 2, tc.transparent}, 2, codes.Data());
    TImageComponent c;
    LoadBytes(c, dir, "small.gif", file);
    ASSERT_FALSE(c.Aborting()) << c.LastError();
    ASSERT_EQ(c.Bitmap().Width(), 7);
    ASSERT_EQ(c.Bitmap().Height(), 4);
    EXPECT_EQ(c.FormatParams().Width, 7);
    EXPECT_EQ(c.FormatParams().GifXPos, 0) << "the picture is the screen";
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 7; ++x) {
        const bool inFrame = x >= 2 && x < 5 && y >= 1 && y < 3;
        const int index = inFrame ? frame[y - 1][x - 2] - '0' : -1;
        const bool clear = tc.transparent >= 0 && (!inFrame || index == tc.transparent);
        EXPECT_EQ(c.Alpha().Empty() ? 255 : c.Alpha().Row(y)[x], clear ? 0 : 255) << x << "," << y;
        if (!clear) {
          EXPECT_EQ(c.Bitmap().PixelAt(x, y), table[static_cast<std::size_t>(inFrame ? index : 2)]) << x << "," << y;
        }
      }
    if (tc.transparent < 0) {
      test::TRgbaImage peer;
      ASSERT_EQ(test::DecodeWithGif2Rgb(dir / "small.gif", 7, 4, peer), "");
      EXPECT_EQ(test::CompareRgba(test::ToRgba(c.Bitmap(), c.Alpha()), peer, false), "");
    }
  }
}

// --- BMP ---------------------------------------------------------------------

// A bottom-up BMP: `info` bytes of information header (40, 108 or 124), the
// masks after it when `masksAfter` (3, or 4 with compression 6), then the
// palette and the rows, each padded to four bytes.
struct TBmpSpec {
  int Width = 0, Height = 1, Bits = 24;
  std::uint32_t Compression = 0;
  std::uint32_t Info = 40;
  std::vector<std::uint32_t> Masks;  // red, green, blue[, alpha]
  bool MasksAfter = false;
  std::vector<TRGB> Palette;
  std::vector<std::uint32_t> Pixels;  // one value per pixel, rows top to bottom
};

Bytes BmpFile(const TBmpSpec& s) {
  Bytes header;
  Le32(header, s.Info);
  Le32(header, static_cast<std::uint32_t>(s.Width));
  Le32(header, static_cast<std::uint32_t>(s.Height));
  Le16(header, 1);
  Le16(header, s.Bits);
  Le32(header, s.Compression);
  Le32(header, 0);
  Le32(header, 2835);
  Le32(header, 2835);
  Le32(header, static_cast<std::uint32_t>(s.Palette.size()));
  Le32(header, 0);
  if (!s.MasksAfter)
    for (std::uint32_t m : s.Masks) Le32(header, m);
  header.resize(s.Info, 0);
  if (s.MasksAfter)
    for (std::uint32_t m : s.Masks) Le32(header, m);
  for (const TRGB& c : s.Palette) header.insert(header.end(), {c.b, c.g, c.r, 0});
  const std::size_t stride = (static_cast<std::size_t>(s.Width) * static_cast<std::size_t>(s.Bits) + 31) / 32 * 4;
  Bytes rows;
  for (int y = s.Height - 1; y >= 0; --y) {
    Bytes row(stride, 0);
    for (int x = 0; x < s.Width; ++x) {
      const std::uint32_t v = s.Pixels[static_cast<std::size_t>(y * s.Width + x)];
      const auto ux = static_cast<std::size_t>(x);
      if (s.Bits == 1) {
        if (v) row[ux / 8] |= static_cast<std::uint8_t>(0x80 >> (ux % 8));
      } else {
        const std::size_t bytes = static_cast<std::size_t>(s.Bits) / 8;
        for (std::size_t i = 0; i < bytes; ++i) row[ux * bytes + i] = static_cast<std::uint8_t>(v >> (8 * i));
      }
    }
    rows.insert(rows.end(), row.begin(), row.end());
  }
  Bytes b{'B', 'M'};
  Le32(b, static_cast<std::uint32_t>(14 + header.size() + rows.size()));
  Le32(b, 0);
  Le32(b, static_cast<std::uint32_t>(14 + header.size()));
  b.insert(b.end(), header.begin(), header.end());
  b.insert(b.end(), rows.begin(), rows.end());
  return b;
}

struct TRgba {
  int R, G, B, A;
};

// 16-bit and bit-field pixels: every field scaled to 0 ... 255 by its own
// width, masks wherever they lie, the alpha mask of V4/V5 headers (and of
// compression 6) honoured.
TEST(OtherEncodersBmp, BitFieldsScaleToTheFullRangeWithMasksInAnyOrder) {
  struct TCase {
    const char* name;
    TBmpSpec spec;
    std::vector<TRgba> expect;
  };
  const TCase cases[] = {
      {"16-bit 5-5-5 without masks",
       {3, 1, 16, 0, 40, {}, false, {}, {0x7FFF, 0x7C00, 0x0421}},
       {{255, 255, 255, 255}, {255, 0, 0, 255}, {8, 8, 8, 255}}},
      {"16-bit 5-6-5 masks after a 40-byte header",
       {3, 1, 16, 3, 40, {0xF800, 0x07E0, 0x001F}, true, {}, {0xFFFF, 0x07E0, 0x0841}},
       {{255, 255, 255, 255}, {0, 255, 0, 255}, {8, 8, 8, 255}}},
      {"32-bit blue-green-red masks and alpha in a V4 header",
       {3, 1, 32, 3, 108, {0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000}, false, {},
        {0x80332211, 0xFFFFFFFF, 0x00000000}},
       {{0x11, 0x22, 0x33, 0x80}, {255, 255, 255, 255}, {0, 0, 0, 0}}},
      {"16-bit 4-4-4-4 with alpha on top in a V5 header",
       {3, 1, 16, 3, 124, {0x000F, 0x00F0, 0x0F00, 0xF000}, false, {}, {0xF00F, 0x7421, 0x0FFF}},
       {{255, 0, 0, 255}, {17, 34, 68, 119}, {255, 255, 255, 0}}},
      {"32-bit alpha mask over a zero alpha field is opaque",
       {3, 1, 32, 3, 124, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}, false, {},
        {0x00102030, 0x00FFFFFF, 0x00000000}},
       {{0x10, 0x20, 0x30, 255}, {255, 255, 255, 255}, {0, 0, 0, 255}}},
      {"16-bit 1-5-5-5 with compression 6",
       {3, 1, 16, 6, 40, {0x7C00, 0x03E0, 0x001F, 0x8000}, true, {}, {0xFFFF, 0x7FFF, 0x8000}},
       {{255, 255, 255, 255}, {255, 255, 255, 0}, {0, 0, 0, 255}}},
  };
  test::TempDir dir;
  for (const TCase& tc : cases) {
    SCOPED_TRACE(tc.name);
    TImageComponent c;
    LoadBytes(c, dir, "f.bmp", BmpFile(tc.spec));
    ASSERT_FALSE(c.Aborting()) << c.LastError();
    ASSERT_EQ(c.Bitmap().PixelFormat(), pf24Bit);
    for (int x = 0; x < tc.spec.Width; ++x) {
      const TRgba& e = tc.expect[static_cast<std::size_t>(x)];
      const TRGB p = c.Bitmap().PixelAt(x, 0);
      EXPECT_EQ((std::vector<int>{p.r, p.g, p.b}), (std::vector<int>{e.R, e.G, e.B})) << "pixel " << x;
      EXPECT_EQ(c.Alpha().Empty() ? 255 : c.Alpha().Row(0)[x], e.A) << "pixel " << x;
    }
  }
}

// --- TIFF --------------------------------------------------------------------

struct TTiffSpec {
  int Width = 1, Height = 1;
  std::vector<std::uint32_t> Bits{8};
  int Photometric = 1;
  int Compression = 1;
  int ExtraSamples = -1;  // the type of one extra sample, or -1 for none
  Bytes Strip;
};

Bytes TiffFile(const TTiffSpec& s) {
  test::TiffBuilder t;
  const std::uint32_t strip = t.Data(s.Strip);
  t.Long(256, {std::uint32_t(s.Width)});
  t.Long(257, {std::uint32_t(s.Height)});
  t.Short(258, s.Bits);
  t.Short(259, {std::uint32_t(s.Compression)});
  t.Short(262, {std::uint32_t(s.Photometric)});
  t.Long(273, {strip});
  t.Short(277, {std::uint32_t(s.Bits.size())});
  t.Long(278, {std::uint32_t(s.Height)});
  t.Long(279, {std::uint32_t(s.Strip.size())});
  if (s.ExtraSamples >= 0) t.Short(338, {std::uint32_t(s.ExtraSamples)});
  t.Directory();
  return t.Bytes();
}

// The picture libtiff decodes (tiff2rgba, read back through PIL); "" or the
// reason it failed.
std::string DecodeWithLibtiff(const test::TempDir& dir, const std::string& path, test::TRgbaImage& out) {
  const test::RunResult r = test::RunProgram({"/usr/bin/tiff2rgba", "-c", "none", path, dir / "rgba.tif"});
  if (r.ExitCode != 0) return "tiff2rgba failed: " + r.Err;
  return test::DecodeWithPil(dir / "rgba.tif", out);
}

// Associated alpha (extra sample type 1) stores colours multiplied by
// alpha; they are divided back.
TEST(OtherEncodersTiff, AssociatedAlphaIsDividedOut) {
  test::TempDir dir;
  TTiffSpec spec;
  spec.Width = 4;
  spec.Bits = {8, 8, 8, 8};
  spec.Photometric = 2;
  spec.ExtraSamples = 1;
  spec.Strip = {100, 50, 0, 128, 255, 255, 255, 255, 0, 0, 0, 0, 20, 10, 40, 40};
  TImageComponent c;
  LoadBytes(c, dir, "assoc.tif", TiffFile(spec));
  ASSERT_FALSE(c.Aborting()) << c.LastError();
  const std::vector<TRgba> expect = {{199, 100, 0, 128}, {255, 255, 255, 255}, {0, 0, 0, 0}, {128, 64, 255, 40}};
  for (int x = 0; x < 4; ++x) {
    const TRGB p = c.Bitmap().PixelAt(x, 0);
    const TRgba& e = expect[static_cast<std::size_t>(x)];
    EXPECT_EQ((std::vector<int>{p.r, p.g, p.b, c.Alpha().Row(0)[x]}), (std::vector<int>{e.R, e.G, e.B, e.A})) << x;
  }
  // Unassociated alpha (type 2) is taken as it stands.
  spec.ExtraSamples = 2;
  TImageComponent plain;
  LoadBytes(plain, dir, "unassoc.tif", TiffFile(spec));
  ASSERT_FALSE(plain.Aborting()) << plain.LastError();
  EXPECT_EQ(plain.Bitmap().PixelAt(0, 0), MakeRGB(100, 50, 0));
}

// LZW as TIFF writers coded it before revision 6.0: codes least significant
// bit first, widening when the next free code needs the extra bit.
TEST(OtherEncodersTiff, OldStyleLzwIsRead) {
  test::TempDir dir;
  // 600 gray levels i % 256 as single-byte codes: the table passes 512
  // entries, so the width changes to 10 bits where the old coding does it.
  const int width = 600;
  Bytes gray;
  for (int i = 0; i < width; ++i) gray.push_back(static_cast<std::uint8_t>((i * 7) % 256));
  for (bool leadingClear : {true, false}) {
    SCOPED_TRACE(leadingClear ? "leading Clear" : "no leading Clear");
    TLsbCodes codes;
    int codeWidth = 9, nextFree = 258;
    if (leadingClear) codes.Put(256, 9);
    for (int i = 0; i < width; ++i) {
      codes.Put(gray[static_cast<std::size_t>(i)], codeWidth);
      if (i > 0 && ++nextFree == (1 << codeWidth)) ++codeWidth;
    }
    codes.Put(257, codeWidth);
    TTiffSpec spec;
    spec.Width = width;
    spec.Compression = 5;
    spec.Strip = codes.Data();
    TImageComponent c;
    LoadBytes(c, dir, "old.tif", TiffFile(spec));
    ASSERT_FALSE(c.Aborting()) << c.LastError();
    for (int x = 0; x < width; ++x) ASSERT_EQ(c.Bitmap().PixelAt(x, 0).g, gray[static_cast<std::size_t>(x)]) << x;
    if (leadingClear && test::HaveTool("/usr/bin/tiff2rgba")) {
      test::TRgbaImage peer;  // libtiff reads the same
      ASSERT_EQ(DecodeWithLibtiff(dir, dir / "old.tif", peer), "");
      EXPECT_EQ(test::CompareRgba(test::ToRgba(c.Bitmap(), c.Alpha()), peer, false), "");
    }
  }
}

// Fax software that codes an empty run (here horizontal mode with two runs
// of 0 at the start of a row) takes the two equal changes as part of the
// next row's reference, and libtiff decodes it so: b1 and b2 of the next
// row's first code are both 0.
TEST(OtherEncodersTiff, Group4WithEmptyRunsReadsAsLibtiffDoes) {
  test::TempDir dir;
  // Row 0: H(0, 0) H(4, 4) V0 = 4 white, 4 black, 8 white.
  // Row 1: pass to 0, H(2, 3), V0 = 2 white, 3 black, 11 white. Then EOFB.
  const std::string code =
      "001 00110101 0000110111 001 1011 011 1 0001 001 0111 10 1 000000000001 000000000001";
  Bytes strip;
  int n = 0;
  for (char ch : code) {
    if (ch != '0' && ch != '1') continue;
    if (n % 8 == 0) strip.push_back(0);
    if (ch == '1') strip.back() |= static_cast<std::uint8_t>(0x80 >> (n % 8));
    ++n;
  }
  TTiffSpec spec;
  spec.Width = 16;
  spec.Height = 2;
  spec.Bits = {1};
  spec.Photometric = 0;
  spec.Compression = 4;
  spec.Strip = strip;
  TImageComponent c;
  LoadBytes(c, dir, "g4.tif", TiffFile(spec));
  ASSERT_FALSE(c.Aborting()) << c.LastError();
  ASSERT_EQ(c.Bitmap().PixelFormat(), pf1Bit);
  const char* rows[] = {"wwwwbbbbwwwwwwww", "wwbbbwwwwwwwwwww"};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 16; ++x) EXPECT_EQ(c.Bitmap().BitAt(x, y), rows[y][x] == 'w') << x << "," << y;
  if (test::HaveTool("/usr/bin/tiff2rgba")) {
    test::TRgbaImage peer;
    ASSERT_EQ(DecodeWithLibtiff(dir, dir / "g4.tif", peer), "");
    EXPECT_EQ(test::CompareRgba(test::ToRgba(c.Bitmap(), c.Alpha()), peer, false), "");
  }
}

// The page from other fax software that showed the fault: every row as
// libtiff's tiff2rgba decodes it.
TEST(OtherEncodersTiff, FaxPageFromOtherSoftwareMatchesLibtiff) {
  PICTARO_SKIP_WITHOUT_CORPUS();
  TImageComponent c;
  c.LoadFromFile(test::CorpusDir() + "/elsewhere/fax_g4_other_encoder.tif");
  ASSERT_FALSE(c.Aborting()) << c.LastError();
  TImageComponent reference;
  reference.LoadFromFile(test::CorpusDir() + "/elsewhere/fax_g4_other_encoder.tif.png");
  ASSERT_FALSE(reference.Aborting()) << reference.LastError();
  test::TRgbaImage ours = test::ToRgba(c.Bitmap(), c.Alpha());
  test::TRgbaImage theirs = test::ToRgba(reference.Bitmap(), reference.Alpha());
  EXPECT_EQ(test::CompareRgba(ours, theirs, false), "");
}

// --- Palette pictures written back ------------------------------------------

// "" when both have the same size and alpha everywhere and the same colours
// wherever a pixel is not fully transparent; else where they first differ.
std::string SameVisible(const test::TRgbaImage& ours, const test::TRgbaImage& theirs) {
  if (ours.Width != theirs.Width || ours.Height != theirs.Height) return "sizes differ";
  for (int y = 0; y < ours.Height; ++y)
    for (int x = 0; x < ours.Width; ++x) {
      const std::uint8_t* a = ours.At(x, y);
      const std::uint8_t* b = theirs.At(x, y);
      const bool same = a[3] == b[3] && (a[3] == 0 || (a[0] == b[0] && a[1] == b[1] && a[2] == b[2]));
      if (!same)
        return "pixel " + std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(a[0]) + " " +
               std::to_string(a[1]) + " " + std::to_string(a[2]) + " " + std::to_string(a[3]) + " against " +
               std::to_string(b[0]) + " " + std::to_string(b[1]) + " " + std::to_string(b[2]) + " " +
               std::to_string(b[3]);
    }
  return {};
}

// Runs a PIL script with the arguments given; the error text or "".
std::string RunPil(const test::TempDir& dir, const std::string& script, const std::vector<std::string>& args) {
  test::WriteFile(dir / "make.py", "import sys\nfrom PIL import Image\n" + script);
  std::vector<std::string> argv{"/usr/bin/python3", dir / "make.py"};
  argv.insert(argv.end(), args.begin(), args.end());
  const test::RunResult r = test::RunProgram(argv);
  return r.ExitCode == 0 ? std::string() : r.Err;
}

// IHDR bit depth and colour type of a PNG file.
std::pair<int, int> PngDepthAndType(const std::string& path) {
  const std::string png = test::ReadFile(path);
  return {static_cast<std::uint8_t>(png.at(24)), static_cast<std::uint8_t>(png.at(25))};
}

// A 1-bit picture whose palette is not black and white loads with its
// colours, and PNG, TIFF, BMP and GIF output keep them (PNG and TIFF as a
// 1-bit palette, not black and white).
TEST(OtherEncodersPalette, TwoColourPalettesKeepTheirColours) {
  PICTARO_SKIP_WITHOUT_TOOL("/usr/bin/python3");
  test::TempDir dir;
  const TRGB navy = MakeRGB(0, 0, 128), gold = MakeRGB(255, 200, 0);
  auto expected = [&](int x, int y) { return (x + 2 * y) % 3 == 0 ? gold : navy; };
  TBmpSpec bmp{10, 3, 1, 0, 40, {}, false, {navy, gold}, {}};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 10; ++x) bmp.Pixels.push_back(expected(x, y) == gold ? 1 : 0);
  test::WriteFile(dir / "two.bmp", AsString(BmpFile(bmp)));
  ASSERT_EQ(RunPil(dir,
                   "im = Image.new('P', (10, 3))\n"
                   "im.putpalette([0, 0, 128, 255, 200, 0])\n"
                   "for y in range(3):\n"
                   "  for x in range(10): im.putpixel((x, y), 1 if (x + 2 * y) % 3 == 0 else 0)\n"
                   "im.save(sys.argv[1], bits=1)\n",
                   {dir / "two.png"}),
            "");
  ASSERT_EQ(PngDepthAndType(dir / "two.png"), std::make_pair(1, 3));
  for (const char* source : {"two.bmp", "two.png"}) {
    SCOPED_TRACE(source);
    TImageComponent c;
    c.LoadFromFile(dir / source);
    ASSERT_FALSE(c.Aborting()) << c.LastError();
    EXPECT_EQ(c.FormatParams().BitsPerSample, 1);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 10; ++x) ASSERT_EQ(test::ToRgba(c.Bitmap(), c.Alpha()).At(x, y)[2], expected(x, y).b) << x << "," << y;
    c.SaveToFilePNG(dir / "out.png");
    ASSERT_FALSE(c.Aborting()) << c.LastError();
    EXPECT_EQ(PngDepthAndType(dir / "out.png"), std::make_pair(1, 3)) << "a 1-bit palette";
    c.SaveToFileTIFF(dir / "out.tif");
    ASSERT_FALSE(c.Aborting()) << c.LastError();
    c.SaveToFileBMP(dir / "out.bmp");
    ASSERT_FALSE(c.Aborting()) << c.LastError();
    c.SaveToFileGIF(dir / "out.gif");
    ASSERT_FALSE(c.Aborting()) << c.LastError();
    for (const char* out : {"out.png", "out.tif", "out.bmp", "out.gif"}) {
      test::TRgbaImage peer;
      ASSERT_EQ(test::DecodeWithPil(dir / out, peer), "") << out;
      for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 10; ++x) {
          const std::uint8_t* p = peer.At(x, y);
          const TRGB e = expected(x, y);
          ASSERT_EQ((std::vector<int>{p[0], p[1], p[2]}), (std::vector<int>{e.r, e.g, e.b})) << out << " " << x << "," << y;
        }
    }
  }
}

// A palette picture of up to 256 colours is written as a PNG palette of
// exactly those colours; alpha levels get one tRNS value per entry.
TEST(OtherEncodersPalette, PalettePngOutputIsExact) {
  PICTARO_SKIP_WITHOUT_TOOL("/usr/bin/python3");
  test::TempDir dir;
  // A 256-colour GIF from PIL, read and written as PNG.
  ASSERT_EQ(RunPil(dir,
                   "im = Image.new('P', (16, 16))\n"
                   "im.putpalette([v for i in range(256) for v in (i, (i * 37) % 256, 255 - i)])\n"
                   "for i in range(256): im.putpixel((i % 16, i // 16), i)\n"
                   "im.save(sys.argv[1])\n",
                   {dir / "256.gif"}),
            "");
  {
    TImageComponent c;
    c.LoadFromFile(dir / "256.gif");
    ASSERT_FALSE(c.Aborting()) << c.LastError();
    ASSERT_EQ(c.FormatParams().SamplesPerPixel, 1);
    c.SaveToFilePNG(dir / "256.png");
    ASSERT_FALSE(c.Aborting()) << c.LastError();
    EXPECT_EQ(PngDepthAndType(dir / "256.png").second, 3);
    test::TRgbaImage gif, png;
    ASSERT_EQ(test::DecodeWithPil(dir / "256.gif", gif), "");
    ASSERT_EQ(test::DecodeWithPil(dir / "256.png", png), "");
    EXPECT_EQ(test::CompareRgba(png, gif, true), "") << "all 256 colours kept";
  }
  // 256 colours, some translucent: no entry is left for the background,
  // and none is needed.
  {
    TImageComponent c;
    c.Bitmap().Allocate(16, 16, pf24Bit);
    c.Alpha().Allocate(16, 16);
    for (int i = 0; i < 256; ++i) {
      c.Bitmap().SetPixel(i % 16, i / 16, MakeRGB(static_cast<std::uint8_t>(i), 3, static_cast<std::uint8_t>(255 - i)));
      c.Alpha().Data[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i < 8 ? 30 * (i + 1) : 255);
    }
    c.Alpha().Full = false;
    c.FormatParams().SamplesPerPixel = 1;
    c.FormatParams().BitsPerSample = 8;
    c.SaveToFilePNG(dir / "256alpha.png");
    ASSERT_FALSE(c.Aborting()) << c.LastError();
    EXPECT_EQ(PngDepthAndType(dir / "256alpha.png").second, 3);
    test::TRgbaImage png;
    ASSERT_EQ(test::DecodeWithPil(dir / "256alpha.png", png), "");
    EXPECT_EQ(SameVisible(png, test::ToRgba(c.Bitmap(), c.Alpha())), "");
  }
  // 255 colours and a transparent entry; a few colours at several alpha
  // levels.
  for (const bool levels : {false, true}) {
    SCOPED_TRACE(levels ? "4 colours, alpha levels" : "255 colours, transparency");
    const int colours = levels ? 4 : 255;
    TImageComponent c;
    const int w = 32, h = 16;
    c.Bitmap().Allocate(w, h, pf24Bit);
    c.Alpha().Allocate(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const int i = (y * w + x) % colours;
        c.Bitmap().SetPixel(x, y, MakeRGB(static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), 7));
        const int level = y < 4 ? 255 : y < 8 ? 60 : y < 12 ? 128 : 255;
        c.Alpha().Row(y)[x] = static_cast<std::uint8_t>(x == 0 ? 0 : levels ? level : 255);
      }
    c.Alpha().Full = false;
    c.FormatParams().SamplesPerPixel = 1;
    c.FormatParams().BitsPerSample = 8;
    c.SaveToFilePNG(dir / "alpha.png");
    ASSERT_FALSE(c.Aborting()) << c.LastError();
    EXPECT_EQ(PngDepthAndType(dir / "alpha.png").second, 3);
    test::TRgbaImage png;
    ASSERT_EQ(test::DecodeWithPil(dir / "alpha.png", png), "");
    EXPECT_EQ(SameVisible(png, test::ToRgba(c.Bitmap(), c.Alpha())), "");
  }
}

// Transparency survives palette PNG output for the smallest pictures: one
// pixel, two colours, a black and white picture with a transparent colour.
TEST(OtherEncodersPalette, TransparencySurvivesSmallPalettePngs) {
  PICTARO_SKIP_WITHOUT_TOOL("/usr/bin/python3");
  test::TempDir dir;
  struct TCase {
    const char* name;
    int w, h;
    std::vector<TRGB> colours;  // one per pixel
    std::vector<std::uint8_t> alpha;
    int bits;                   // BitsPerSample of the record (1 after a 1-bit read)
  };
  const TRGB red = MakeRGB(220, 0, 0), blue = MakeRGB(0, 0, 200), black{}, white = MakeRGB(255, 255, 255);
  const TCase cases[] = {
      {"1x1 transparent, 8-bit record", 1, 1, {red}, {0}, 8},
      {"1x1 half transparent, 8-bit record", 1, 1, {red}, {100}, 8},
      {"1x1 transparent, 1-bit record", 1, 1, {white}, {0}, 1},
      {"two colours and a transparent pixel, 1-bit record", 3, 1, {red, blue, red}, {255, 255, 0}, 1},
      {"black and white with a transparent pixel, 1-bit record", 3, 1, {black, white, white}, {255, 0, 255}, 1},
      {"two colours and a transparent pixel, 2-bit record", 3, 1, {red, blue, red}, {255, 0, 255}, 2},
  };
  for (const TCase& tc : cases) {
    SCOPED_TRACE(tc.name);
    TImageComponent c;
    c.Bitmap().Allocate(tc.w, tc.h, pf24Bit);
    c.Alpha().Allocate(tc.w, tc.h);
    for (int i = 0; i < tc.w * tc.h; ++i) {
      c.Bitmap().SetPixel(i % tc.w, i / tc.w, tc.colours[static_cast<std::size_t>(i)]);
      c.Alpha().Data[static_cast<std::size_t>(i)] = tc.alpha[static_cast<std::size_t>(i)];
    }
    c.Alpha().Full = false;
    c.FormatParams().SamplesPerPixel = 1;
    c.FormatParams().BitsPerSample = tc.bits;
    c.SaveToFilePNG(dir / "small.png");
    ASSERT_FALSE(c.Aborting()) << c.LastError();
    EXPECT_EQ(PngDepthAndType(dir / "small.png").second, 3) << "palette";
    test::TRgbaImage png;
    ASSERT_EQ(test::DecodeWithPil(dir / "small.png", png), "");
    EXPECT_EQ(SameVisible(png, test::ToRgba(c.Bitmap(), c.Alpha())), "");
  }
  // A 1-bit black and white PNG with a transparent entry loads with its
  // alpha, and keeps it when written back.
  ASSERT_EQ(RunPil(dir,
                   "im = Image.new('P', (9, 2))\n"
                   "im.putpalette([0, 0, 0, 255, 255, 255])\n"
                   "for x in range(9): im.putpixel((x, 0), x % 2); im.putpixel((x, 1), 1)\n"
                   "im.save(sys.argv[1], bits=1, transparency=0)\n",
                   {dir / "bw.png"}),
            "");
  TImageComponent bw;
  bw.LoadFromFile(dir / "bw.png");
  ASSERT_FALSE(bw.Aborting()) << bw.LastError();
  test::TRgbaImage source;
  ASSERT_EQ(test::DecodeWithPil(dir / "bw.png", source), "");
  EXPECT_EQ(SameVisible(test::ToRgba(bw.Bitmap(), bw.Alpha()), source), "");
  bw.SaveToFilePNG(dir / "bw_out.png");
  ASSERT_FALSE(bw.Aborting()) << bw.LastError();
  test::TRgbaImage back;
  ASSERT_EQ(test::DecodeWithPil(dir / "bw_out.png", back), "");
  EXPECT_EQ(SameVisible(back, source), "");
}

// Palette PNGs of the corpus, read and written back as PNG, keep every
// visible pixel and every alpha value.
TEST(OtherEncodersPalette, CorpusPalettePngsRoundTrip) {
  PICTARO_SKIP_WITHOUT_CORPUS();
  PICTARO_SKIP_WITHOUT_TOOL("/usr/bin/python3");
  test::TempDir dir;
  for (const char* name : {"png/palette_8bit_trns_alpha.png", "png/palette_1bit_navy_yellow.png",
                           "png/palette_4bit_interlaced.png"}) {
    SCOPED_TRACE(name);
    const std::string path = test::CorpusDir() + "/" + name;
    TImageComponent c;
    c.LoadFromFile(path);
    ASSERT_FALSE(c.Aborting()) << c.LastError();
    c.SaveToFilePNG(dir / "back.png");
    ASSERT_FALSE(c.Aborting()) << c.LastError();
    EXPECT_EQ(PngDepthAndType(dir / "back.png").second, 3) << "still a palette";
    test::TRgbaImage source, back;
    ASSERT_EQ(test::DecodeWithPil(path, source), "");
    ASSERT_EQ(test::DecodeWithPil(dir / "back.png", back), "");
    EXPECT_EQ(SameVisible(back, source), "");
  }
}

}  // namespace
}  // namespace pictaro
