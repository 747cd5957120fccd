// GIF reading (record fields, frames, transparency, comments) and writing
// (every bit depth, interlacing, transparency, comments), read back by our
// reader, ImageMagick and giflib.
#include <gtest/gtest.h>

#include "imaging/image_component.h"
#include "support/reference_images.h"
#include "support/test_env.h"

namespace pictaro {
namespace {

// Path of a corpus file under test::CorpusDir().
std::string Corpus(const std::string& name) { return test::CorpusDir() + "/" + name; }

// A picture of `colors` distinct colours in a pattern, w x h.
TWorkBitmap Picture(int w, int h, int colors) {
  // Colour index i = (x*3 + y*5 + (x*y)%7) % colors. For example, x=2, y=1 and colors=5 give 13 %
  // 5 = 3, so red 111, green 222 and blue 273 % 256 = 17. Red is i*37 taken modulo 256, and
  // because 37 is odd it differs for each i below 256. No two indices share a colour.
  TWorkBitmap b;
  b.Allocate(w, h, pf24Bit);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int i = (x * 3 + y * 5 + (x * y) % 7) % colors;
      b.SetPixel(x, y, MakeRGB(static_cast<std::uint8_t>(i * 37), static_cast<std::uint8_t>(255 - i * 11),
                               static_cast<std::uint8_t>((i * 91) % 256)));
    }
  return b;
}

TEST(GifRead, RecordFieldsOfTheFirstFrame) {
  PICTARO_SKIP_WITHOUT_CORPUS();
  TImageComponent c;
  c.LoadFromFile(Corpus("gif/first_frame_offset_local_table.gif"));
  ASSERT_FALSE(c.Aborting()) << c.LastError();
  const TFormatParams& p = c.FormatParams();
  EXPECT_EQ(p.FileType, ftGIF);
  // The 60 x 40 frame at (30, 12) is shown on its 120 x 96 screen: the
  // picture is the screen, at position 0, 0.
  EXPECT_EQ(p.Width, 120);
  EXPECT_EQ(p.Height, 96);
  // Both the frame position and the screen size refer to the whole screen, because the frame has
  // been drawn onto it.
  EXPECT_EQ(p.GifXPos, 0);
  EXPECT_EQ(p.GifYPos, 0);
  EXPECT_EQ(p.GifWinWidth, 120);
  EXPECT_EQ(p.GifWinHeight, 96);
  EXPECT_EQ(p.GifImageCount, 2);
  // A 2-bit table holds 2^2 = 4 entries, which matches ColorMapCount and the size of ColorMap.
  EXPECT_EQ(p.BitsPerSample, 2);
  EXPECT_EQ(p.ColorMapCount, 4);
  EXPECT_EQ(p.ColorMap.size(), 4u);
  EXPECT_EQ(p.SamplesPerPixel, 1);
  EXPECT_EQ(p.DpiX, kScreenDpi);
  EXPECT_EQ(c.Bitmap().Width(), 120);
}

TEST(GifRead, AnimatedFileGivesItsFirstFrameAndTheFrameCount) {
  PICTARO_SKIP_WITHOUT_CORPUS();
  TImageComponent c;
  c.LoadFromFile(Corpus("gif/animated_3frames.gif"));
  ASSERT_FALSE(c.Aborting()) << c.LastError();
  EXPECT_EQ(c.FormatParams().GifImageCount, 3);
  const TRGB first = c.Bitmap().PixelAt(5, 5);
  // GifImageIndex stays in FormatParams and chooses the frame for the next load. It counts from
  // zero, so 2 is the third frame. Index 3 is past the last of the three frames, so that load
  // aborts.
  c.FormatParams().GifImageIndex = 2;
  c.LoadFromFile(Corpus("gif/animated_3frames.gif"));
  ASSERT_FALSE(c.Aborting()) << c.LastError();
  EXPECT_NE(c.Bitmap().PixelAt(5, 5), first) << "the third frame differs from the first";
  c.FormatParams().GifImageIndex = 3;
  c.LoadFromFile(Corpus("gif/animated_3frames.gif"));
  EXPECT_TRUE(c.Aborting());
}

TEST(GifRead, TransparencyOnlyWithTheFlag) {
  PICTARO_SKIP_WITHOUT_CORPUS();
  TImageComponent c;
  c.LoadFromFile(Corpus("gif/transparent_icon.gif"));
  ASSERT_FALSE(c.Aborting());
  EXPECT_TRUE(c.FormatParams().GifTransparent);
  EXPECT_FALSE(c.Alpha().Full);
  // The control extension names a transparent index but its flag is unset. The picture must then
  // stay fully opaque, with every alpha byte at 255.
  c.LoadFromFile(Corpus("gif/gce_index_without_flag.gif"));
  ASSERT_FALSE(c.Aborting());
  EXPECT_FALSE(c.FormatParams().GifTransparent);
  EXPECT_TRUE(c.Alpha().Full);
  for (std::uint8_t a : c.Alpha().Data) ASSERT_EQ(a, 255);
}

TEST(GifRead, BlackWhiteTableLoadsAsOneBit) {
  PICTARO_SKIP_WITHOUT_CORPUS();
  TImageComponent c;
  c.LoadFromFile(Corpus("gif/2colours_black_white.gif"));
  // The test expects only a black-then-white table to load as 1-bit. The same two colours in
  // white-then-black order load as 24-bit.
  EXPECT_EQ(c.Bitmap().PixelFormat(), pf1Bit);
  EXPECT_EQ(c.FormatParams().BitsPerSample, 1);
  c.LoadFromFile(Corpus("gif/2colours_white_black.gif"));
  EXPECT_EQ(c.Bitmap().PixelFormat(), pf24Bit);
}

TEST(GifRead, CommentsAndVersion) {
  PICTARO_SKIP_WITHOUT_CORPUS();
  TImageComponent c;
  c.LoadFromFile(Corpus("gif/comments_two_and_long.gif"));
  ASSERT_FALSE(c.Aborting());
  const auto& comments = c.FormatParams().GifComments;
  ASSERT_EQ(comments.size(), 3u);
  // The file's three comments must include two that total 480 bytes. Loading a GIF87a file
  // afterwards must leave no comments from the previous load.
  EXPECT_EQ(comments[1].size() + comments[2].size(), 480u);
  c.LoadFromFile(Corpus("gif/gif87a.gif"));
  EXPECT_EQ(c.FormatParams().GifVersion, "GIF87a");
  EXPECT_TRUE(c.FormatParams().GifComments.empty()) << "comments of the previous file are cleared";
}

TEST(GifRead, PaletteOfAPreviousFileIsNotUsed) {
  PICTARO_SKIP_WITHOUT_CORPUS();
  TImageComponent c;
  // The 256-entry palette of the first file must not remain after loading a file that has only a
  // 16-entry local table.
  c.LoadFromFile(Corpus("gif/256colours.gif"));
  c.LoadFromFile(Corpus("gif/local_table_only.gif"));
  ASSERT_FALSE(c.Aborting());
  EXPECT_EQ(c.FormatParams().ColorMap.size(), 16u);
  EXPECT_EQ(c.FormatParams().ColorMapCount, 16);
}

// Two table entries, red and blue; index 1 then index 3, which the 2-bit
// codes allow but the table lacks.
const std::uint8_t kRedBlueGif[] = {'G', 'I', 'F', '8', '9', 'a', 2, 0, 1, 0, 0x80, 0, 0,
                                    255, 0, 0, 0, 0, 255,
                                    0x2C, 0, 0, 0, 0, 2, 0, 1, 0, 0x00,
                                    2, 2, 0xCC, 0x0A, 0, 0x3B};  // Clear 4, 1, 3, End 5 (3-bit codes)
// No colour table at all: indices 0 and 3.
const std::uint8_t kTablelessGif[] = {'G', 'I', 'F', '8', '9', 'a', 2, 0, 1, 0, 0x00, 0, 0,
                                      0x2C, 0, 0, 0, 0, 2, 0, 1, 0, 0x00,
                                      2, 2, 0xC4, 0x0A, 0, 0x3B};  // Clear 4, 0, 3, End 5 (3-bit codes)

// Writes the array to a temporary file and loads it. N comes from the array type, and the string
// is built from pointer plus length. Zero bytes inside the array therefore stay in the file
// instead of ending the string.
template <std::size_t N>
void LoadBytes(TImageComponent& c, const std::uint8_t (&file)[N]) {
  test::TempDir dir;
  test::WriteFile(dir / "t.gif", std::string(reinterpret_cast<const char*>(file), N));
  c.LoadFromFile(dir / "t.gif");
}

// kRedBlueGif codes index 1, which is blue, and then index 3, which lies past the 2-entry table
// and must take entry 0, red. ColorMapCount stays at 2 and does not grow to fit the index.
TEST(GifRead, IndexOutsideTheTableTakesEntryZero) {
  TImageComponent c;
  LoadBytes(c, kRedBlueGif);
  ASSERT_FALSE(c.Aborting()) << c.LastError();
  EXPECT_EQ(c.Bitmap().PixelAt(0, 0), MakeRGB(0, 0, 255));
  EXPECT_EQ(c.Bitmap().PixelAt(1, 0), MakeRGB(255, 0, 0));
  EXPECT_EQ(c.FormatParams().ColorMapCount, 2);
}

// A frame without any colour table is drawn in grays, never in the colours
// of the file read before it.
TEST(GifRead, FrameWithoutATableGetsGrays) {
  // Loads the red/blue file first so that stale colours would show. The tableless frame's index 0
  // must come out black and its index 3 white.
  TImageComponent c;
  LoadBytes(c, kRedBlueGif);
  ASSERT_FALSE(c.Aborting()) << c.LastError();
  LoadBytes(c, kTablelessGif);
  ASSERT_FALSE(c.Aborting()) << c.LastError();
  EXPECT_EQ(c.Bitmap().PixelAt(0, 0), MakeRGB(0, 0, 0));
  EXPECT_EQ(c.Bitmap().PixelAt(1, 0), MakeRGB(255, 255, 255));
}

// --- writing ------------------------------------------------------------------

struct TWriteCase {
  // Requested BitsPerSample for the write.
  int Bits;
  // Number of distinct colours Picture draws. It is ignored when OneBitSource is set.
  int Colors;
  bool Interlaced;
  // Draws a 1-bit bitmap instead of a 24-bit one.
  bool OneBitSource;
};

class GifWrite : public testing::TestWithParam<TWriteCase> {};

TEST_P(GifWrite, ReadsBackToTheSamePixelsHereAndInPeers) {
  const TWriteCase t = GetParam();
  test::TempDir dir;
  TImageComponent c;
  if (t.OneBitSource) {
    c.Bitmap().Allocate(41, 19, pf1Bit);
    // Each row gets one byte 0xA5 at byte y % 5, so the bit pattern moves from row to row and
    // wraps after five rows.
    for (int y = 0; y < 19; ++y) c.Bitmap().Row(y)[y % 5] = 0xA5;
  } else {
    c.Bitmap() = Picture(41, 19, t.Colors);
  }
  c.FormatParams().BitsPerSample = t.Bits;
  c.FormatParams().GifInterlaced = t.Interlaced;
  const test::TRgbaImage original = test::ToRgba(c.Bitmap(), c.Alpha());
  const std::string path = dir / "out.gif";
  c.SaveToFileGIF(path);
  ASSERT_FALSE(c.Aborting()) << c.LastError();

  TImageComponent back;
  back.LoadFromFile(path);
  ASSERT_FALSE(back.Aborting()) << back.LastError();
  EXPECT_EQ(back.FormatParams().GifInterlaced, t.Interlaced);
  // The depth read back is min(Bits, 8), so the case written with 16 bits reads back as 8.
  EXPECT_EQ(back.FormatParams().BitsPerSample, std::min(t.Bits, 8));
  EXPECT_EQ(test::CompareRgba(test::ToRgba(back.Bitmap(), back.Alpha()), original, true), "");

  // The peer decoders run only when their programs are installed. Otherwise only our own read-back
  // is checked.
  if (test::HaveTool("/usr/bin/convert")) {
    test::TRgbaImage peer;
    ASSERT_EQ(test::DecodeWithImageMagick(path, peer), "");
    EXPECT_EQ(test::CompareRgba(peer, original, true), "") << "ImageMagick";
  }
  if (test::HaveTool("/usr/bin/gif2rgb")) {
    test::TRgbaImage peer;
    ASSERT_EQ(test::DecodeWithGif2Rgb(path, 41, 19, peer), "");
    EXPECT_EQ(test::CompareRgba(peer, original, false), "") << "gif2rgb";
  }
}

// Covers each depth from 1 to 8, plus 16. Interlacing is tested at 1, 3 and 6 bits and at 8 bits
// with 200 colours. 1-bit sources are written at depth 1 and at depth 8.
INSTANTIATE_TEST_SUITE_P(Depths, GifWrite,
                         testing::Values(TWriteCase{1, 2, false, false}, TWriteCase{1, 2, true, true},
                                         TWriteCase{2, 4, false, false}, TWriteCase{3, 8, true, false},
                                         TWriteCase{4, 16, false, false}, TWriteCase{5, 32, false, false},
                                         TWriteCase{6, 64, true, false}, TWriteCase{7, 128, false, false},
                                         TWriteCase{8, 256, false, false}, TWriteCase{8, 200, true, false},
                                         TWriteCase{16, 256, false, false}, TWriteCase{8, 2, false, true}));

TEST(GifWriteFields, FreshComponentWritesTheDefaults) {
  PICTARO_SKIP_WITHOUT_TOOL("/usr/bin/gif2rgb");
  test::TempDir dir;
  TImageComponent c;
  c.Bitmap() = Picture(10, 10, 3);
  c.SaveToFileGIF(dir / "d.gif");
  ASSERT_FALSE(c.Aborting()) << c.LastError();
  const std::string file = test::ReadFile(dir / "d.gif");
  EXPECT_EQ(file.substr(0, 6), "GIF89a");
  // 0xF7 sets the global-table flag, colour resolution 7 and size field 7, and a size field of 7
  // means 2^(7+1) = 256 entries.
  EXPECT_EQ(static_cast<std::uint8_t>(file[10]), 0xF7) << "256-entry global table";
  // 13 bytes of header and screen descriptor, followed by 256 * 3 = 768 table bytes.
  const std::size_t gce = 13 + 768;
  // Byte 0x21 starts an extension and 0xF9 marks a control extension. 0x04 is its block size. In
  // the packed byte 0x08, bits 4 to 2 read 010, which is disposal 2, and bit 0, transparency, is
  // clear.
  EXPECT_EQ(file.substr(gce, 4), std::string("\x21\xF9\x04\x08", 4)) << "no transparency, disposal 2";
  EXPECT_EQ(file.substr(gce + 4, 2), std::string("\0\0", 2)) << "delay 0";
  // The file ends with a comment extension (0x21 0xFE) whose only sub-block is the zero
  // terminator, then the trailer 0x3B.
  EXPECT_EQ(file.substr(file.size() - 4), std::string("\x21\xFE\x00\x3B", 4)) << "empty comment, trailer";
  // (giftext stumbles over an empty comment extension; the giflib decoder does not.)
  test::TRgbaImage peer;
  EXPECT_EQ(test::DecodeWithGif2Rgb(dir / "d.gif", 10, 10, peer), "");
}

TEST(GifWriteFields, TransparencyDelayPositionAndCommentsCarryOver) {
  PICTARO_SKIP_WITHOUT_TOOL("/usr/bin/giftext");
  test::TempDir dir;
  TImageComponent c;
  c.Bitmap() = Picture(20, 10, 5);
  TFormatParams& p = c.FormatParams();
  p.GifTransparent = true;
  p.GifTransparentColor = c.Bitmap().PixelAt(3, 0);
  p.GifDelayTime = 25;
  p.GifXPos = 7;
  p.GifYPos = 3;
  p.GifComments = {"first", std::string(300, 'x'), ""};
  c.SaveToFileGIF(dir / "t.gif");
  ASSERT_FALSE(c.Aborting()) << c.LastError();

  TImageComponent back;
  back.LoadFromFile(dir / "t.gif");
  ASSERT_FALSE(back.Aborting()) << back.LastError();
  const TFormatParams& q = back.FormatParams();
  EXPECT_TRUE(q.GifTransparent);
  EXPECT_EQ(q.GifTransparentColor, p.GifTransparentColor);
  EXPECT_EQ(q.GifDelayTime, 25);
  // The screen grows to hold the frame at its offset: 7 + 20 = 27 wide and 3 + 10 = 13 high.
  EXPECT_EQ(q.GifWinWidth, 27) << "the screen holds the frame at its position";
  EXPECT_EQ(q.GifWinHeight, 13);
  // Read back, the picture is the screen with the frame at (7, 3) and
  // transparency around it.
  EXPECT_EQ(q.GifXPos, 0);
  EXPECT_EQ(q.GifYPos, 0);
  ASSERT_EQ(back.Bitmap().Width(), 27);
  // The 300-byte comment comes back as a 255-byte entry and a 45-byte entry; 255 is the largest
  // GIF sub-block. The empty comment does not come back at all.
  EXPECT_EQ(q.GifComments, (std::vector<std::string>{"first", std::string(255, 'x'), std::string(45, 'x')}));
  // Row 3 of the screen is row 0 of the frame, so x maps to source column x - 7. Pixels left of
  // the frame, and every pixel of row 0 above it, must be transparent.
  for (int x = 0; x < 27; ++x) {
    const bool inFrame = x >= 7 && x < 27;
    const bool transparent = !inFrame || c.Bitmap().PixelAt(x - 7, 0) == p.GifTransparentColor;
    EXPECT_EQ(back.Alpha().Row(3)[x], transparent ? 0 : 255) << x;
    EXPECT_EQ(back.Alpha().Row(0)[x], 0) << x;
  }
  auto r = test::RunProgram({"/usr/bin/giftext", dir / "t.gif"});
  EXPECT_NE(r.Out.find("Transparency on: yes"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("terminated normally"), std::string::npos) << r.Out;
}

TEST(GifWriteFields, TransparentColourMissingFromThePaletteTakesTheNearestEntry) {
  test::TempDir dir;
  TImageComponent c;
  c.Bitmap().Allocate(4, 1, pf24Bit);
  c.Bitmap().SetPixel(0, 0, MakeRGB(0, 0, 0));
  c.Bitmap().SetPixel(1, 0, MakeRGB(200, 0, 0));
  c.Bitmap().SetPixel(2, 0, MakeRGB(0, 200, 0));
  c.Bitmap().SetPixel(3, 0, MakeRGB(0, 0, 200));
  c.FormatParams().GifTransparent = true;
  // (10, 190, 20) is not in the picture. It lies within 20 per channel of (0, 200, 0), much closer
  // than to any other colour, so that entry becomes transparent.
  c.FormatParams().GifTransparentColor = MakeRGB(10, 190, 20);  // nearest: (0, 200, 0)
  c.SaveToFileGIF(dir / "t.gif");
  TImageComponent back;
  back.LoadFromFile(dir / "t.gif");
  ASSERT_FALSE(back.Aborting()) << back.LastError();
  EXPECT_EQ(back.Alpha().Row(0)[2], 0);
  EXPECT_EQ(back.Alpha().Row(0)[1], 255);
  EXPECT_EQ(back.FormatParams().GifTransparentColor, MakeRGB(0, 200, 0));
}

TEST(GifWriteFields, TwoColoursDarkerFirst) {
  test::TempDir dir;
  TImageComponent c;
  c.Bitmap().Allocate(3, 1, pf24Bit);
  c.Bitmap().SetPixel(0, 0, MakeRGB(255, 0, 0));
  c.Bitmap().SetPixel(1, 0, MakeRGB(0, 0, 255));
  c.Bitmap().SetPixel(2, 0, MakeRGB(255, 0, 0));
  c.FormatParams().BitsPerSample = 1;
  c.SaveToFileGIF(dir / "rb.gif");
  const std::string f = test::ReadFile(dir / "rb.gif");
  // 0x80 sets the global-table flag with size field 0, which means 2 entries. Table bytes 13 to 18
  // must hold blue first and red second.
  EXPECT_EQ(static_cast<std::uint8_t>(f[10]), 0x80) << "2-entry table";
  EXPECT_EQ(f.substr(13, 6), std::string("\0\0\xFF\xFF\0\0", 6)) << "blue, then red";
  TImageComponent back;
  back.LoadFromFile(dir / "rb.gif");
  EXPECT_EQ(back.Bitmap().PixelAt(1, 0), MakeRGB(0, 0, 255));
  EXPECT_EQ(back.Bitmap().PixelAt(2, 0), MakeRGB(255, 0, 0));
}

TEST(GifWriteFields, ReadGifThenOtherPictureKeepsTransparency) {
  PICTARO_SKIP_WITHOUT_CORPUS();
  test::TempDir dir;
  TImageComponent c;
  c.LoadFromFile(Corpus("gif/transparent_icon.gif"));
  const TRGB transparent = c.FormatParams().GifTransparentColor;
  // FormatParams from the transparent GIF stay in the component. After the bitmap is replaced and
  // the alpha cleared, pixels of the old transparent colour must still be written as transparent.
  c.Bitmap() = Picture(16, 16, 4);  // another picture through the same component
  c.Bitmap().SetPixel(0, 0, transparent);
  c.Alpha() = TAlphaMask{};
  c.SaveToFileGIF(dir / "t.gif");
  TImageComponent back;
  back.LoadFromFile(dir / "t.gif");
  ASSERT_FALSE(back.Aborting()) << back.LastError();
  EXPECT_TRUE(back.FormatParams().GifTransparent);
  EXPECT_EQ(back.Alpha().Row(0)[0], 0);
}

TEST(GifWriteFields, VersionOfTheRecord) {
  test::TempDir dir;
  TImageComponent c;
  c.Bitmap() = Picture(4, 4, 3);
  // GIF87a and GIF89a are written as given; an empty or unknown version is written as GIF89a. Each
  // of the four files must load again without aborting.
  for (const auto& [version, written] : {std::pair<std::string, std::string>{"GIF87a", "GIF87a"},
                                         {"GIF89a", "GIF89a"}, {"", "GIF89a"}, {"PNG", "GIF89a"}}) {
    c.FormatParams().GifVersion = version;
    c.SaveToFileGIF(dir / "v.gif");
    ASSERT_FALSE(c.Aborting()) << c.LastError();
    EXPECT_EQ(test::ReadFile(dir / "v.gif").substr(0, 6), written) << version;
    TImageComponent back;
    back.LoadFromFile(dir / "v.gif");
    EXPECT_FALSE(back.Aborting()) << version;
  }
}

TEST(GifWriteFields, TooWideForGifFailsWithoutAFile) {
  test::TempDir dir;
  TImageComponent c;
  // GIF stores width in 16 bits, at most 65535, so a 70000-pixel width cannot be written. The save
  // must abort and leave no file behind.
  c.Bitmap().Allocate(70000, 1, pf1Bit);
  c.SaveToFileGIF(dir / "w.gif");
  EXPECT_TRUE(c.Aborting());
  EXPECT_FALSE(test::FileExists(dir / "w.gif"));
}

}  // namespace
}  // namespace pictaro
