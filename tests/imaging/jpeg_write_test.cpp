// JPEG writing: what the record asks for reaches the file, and djpeg and
// ImageMagick read it back.
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

#include "base/file_error.h"
#include "image_builders.h"
#include "imaging/image_component.h"
#include "support/engine_corpus.h"
#include "support/test_env.h"

namespace pictaro {
namespace {

using namespace test;

// Colour ramps across and down. At the default 64 by 48, red peaks at 189, green at 188 and blue
// at 200.
TWorkBitmap Smooth(int w = 64, int h = 48) {
  return Image24(w, h, [](int x, int y) { return MakeRGB(std::uint8_t(x * 3), std::uint8_t(y * 4), std::uint8_t(90 + x + y)); });
}

// Colours inside the gamut of a printing press, which survive the trip
// through CMYK.
TWorkBitmap Muted(int w = 64, int h = 48) {
  // At the default size, red spans 70 to 196, green 70 to 164 and blue 100 to 210.
  return Image24(w, h, [](int x, int y) {
    return MakeRGB(std::uint8_t(70 + x * 2), std::uint8_t(70 + y * 2), std::uint8_t(100 + x + y));
  });
}

// Marker codes of a JPEG file from SOI up to the first scan.
std::vector<int> Markers(const std::string& file) {
  std::vector<int> out;
  // Position 2 skips SOI. Each segment is 0xFF, a code, and a big-endian length that counts its
  // own two bytes but not the marker, hence the step of 2 + length.
  std::size_t pos = 2;
  while (pos + 4 <= file.size() && static_cast<std::uint8_t>(file[pos]) == 0xFF) {
    const int code = static_cast<std::uint8_t>(file[pos + 1]);
    out.push_back(code);
    // Entropy-coded data follows SOS, so reading stops there.
    if (code == 0xDA) break;
    pos += 2 + (static_cast<std::uint8_t>(file[pos + 2]) << 8 | static_cast<std::uint8_t>(file[pos + 3]));
  }
  return out;
}

int Count(const std::vector<int>& v, int code) { return static_cast<int>(std::count(v.begin(), v.end(), code)); }

TEST(JpegWrite, DefaultsGiveQuality80AndDjpegReadsIt) {
  PICTARO_SKIP_WITHOUT_TOOL("/usr/bin/djpeg");
  PICTARO_SKIP_WITHOUT_TOOL("/usr/bin/identify");
  TempDir tmp;
  TImageComponent c;
  c.Bitmap() = Smooth();
  c.SaveToFileJpeg(tmp / "out.jpg");
  ASSERT_FALSE(c.Aborting()) << c.LastError();
  const RunResult q = RunProgram({"/usr/bin/identify", "-format", "%Q %[colorspace] %wx%h", tmp / "out.jpg"});
  EXPECT_EQ(q.Out, "80 sRGB 64x48");
  const TPixels peer = ParsePnm(RunProgram({"/usr/bin/djpeg", "-rgb", tmp / "out.jpg"}).Out);
  // Lossy coding may move a channel by up to 12 from the written picture, but our reader must
  // match djpeg exactly on the same file.
  EXPECT_LE(MaxDifference(PixelsOf(c.Bitmap(), nullptr), peer, false), 12);
  TImageComponent back;
  back.LoadFromFile(tmp / "out.jpg");
  EXPECT_EQ(MaxDifference(PixelsOf(back.Bitmap(), nullptr), peer, false), 0);
  EXPECT_EQ(back.FormatParams().DpiX, kScreenDpi) << "density 0 is written as the screen resolution";
}

TEST(JpegWrite, ColourSpaceCarriesOverFromTheLastRead) {
  PICTARO_SKIP_WITHOUT_CORPUS();
  TempDir tmp;
  struct Case {
    const char* source;
    int space;
    int components;
  } cases[] = {{"gray_baseline.jpg", 1, 1}, {"baseline_420_q75.jpg", 2, 3}, {"cmyk_adobe_transform0.jpg", 3, 4},
               {"ycck_adobe.jpg", 4, 4},    {"rgb_colourspace.jpg", 0, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    TImageComponent comp;
    // The load sets JpegColorSpace in the record, and the save below reuses it.
    comp.LoadFromFile(CorpusDir() + "/jpeg/" + c.source);
    // A colour picture, written in the source's colour space. CMYK goes
    // through the standard press profile, whose gamut is smaller than sRGB's.
    const TWorkBitmap picture = c.components == 4 ? Muted() : Smooth();
    comp.Bitmap() = picture;
    comp.SaveToFileJpeg(tmp / "out.jpg");
    ASSERT_FALSE(comp.Aborting()) << comp.LastError();
    TImageComponent back;
    back.LoadFromFile(tmp / "out.jpg");
    EXPECT_EQ(back.FormatParams().JpegColorSpace, c.space);
    EXPECT_EQ(back.FormatParams().SamplesPerPixel, c.components == 1 ? 1 : c.components);
    const std::vector<int> markers = Markers(ReadFile(tmp / "out.jpg"));
    EXPECT_LE(Count(markers, 0xEE), 1) << "one Adobe marker only";
    EXPECT_LE(Count(markers, 0xE0), 1) << "one JFIF marker only";
    // A colour picture written as gray cannot keep its colours, so the gray case checks only the
    // record and the markers.
    if (c.space != 1) {
      EXPECT_LE(MaxDifference(PixelsOf(back.Bitmap(), nullptr), PixelsOf(picture, nullptr), false), 16);
    }
  }
}

TEST(JpegWrite, KeepsApplicationMarkersWithoutDoublingJfif) {
  PICTARO_SKIP_WITHOUT_CORPUS();
  TempDir tmp;
  // Photoshop resources (APP13) are written again from the IPTC records
  // they hold; an empty IPTC resource leaves nothing to write.
  struct Case {
    const char* source;
    std::vector<int> markers;  // APPn and COM markers of the output, in order
  } cases[] = {
      {"exif_no_jfif_orient6.jpg", {0xE0, 0xE1}},
      {"comment_app13_app15.jpg", {0xE0, 0xEF, 0xFE}},
      {"jfif_1x1_exif_118_per_cm.jpg", {0xE0, 0xE1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    TImageComponent comp;
    comp.LoadFromFile(CorpusDir() + "/jpeg/" + c.source);
    // The expected list is the source's markers minus APP13, which the expected outputs show is
    // not written back for these files.
    auto kept = comp.FormatParams().JpegMarkers;
    std::erase_if(kept, [](const TJpegMarker& m) { return m.Type == 0xED; });
    comp.SaveToFileJpeg(tmp / "out.jpg");
    ASSERT_FALSE(comp.Aborting()) << comp.LastError();
    std::vector<int> app;
    // Keeps APPn (0xE0 to 0xEF) and COM (0xFE). Every expected output starts with a JFIF APP0,
    // even for the Exif file that had none.
    for (int m : Markers(ReadFile(tmp / "out.jpg")))
      if ((m >= 0xE0 && m <= 0xEF) || m == 0xFE) app.push_back(m);
    EXPECT_EQ(app, c.markers);
    TImageComponent back;
    back.LoadFromFile(tmp / "out.jpg");
    EXPECT_EQ(back.FormatParams().JpegMarkers, kept) << "the marker data passes unchanged";
  }
}

// An Exif APP1 block with IFD0 XResolution and YResolution num/den (inches).
std::vector<std::uint8_t> ExifResolution(std::uint32_t num, std::uint32_t den) {
  // A 6-byte "Exif\0\0" prefix, then a little-endian TIFF header whose IFD0 starts at offset 8,
  // counted from the "II".
  std::vector<std::uint8_t> b{'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0};
  auto u16 = [&](std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  auto u32 = [&](std::uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  };
  // IFD0 takes 2 + 2 × 12 + 4 = 30 bytes from offset 8, so the two 8-byte rationals follow at 38
  // and 46.
  u16(2);
  for (std::uint32_t tag : {0x011Au, 0x011Bu}) {
    u16(tag);
    u16(5);  // RATIONAL
    u32(1);
    u32(tag == 0x011A ? 38 : 46);
  }
  u32(0);
  for (int i = 0; i < 2; ++i) {
    u32(num);
    u32(den);
  }
  return b;
}

// Whatever a file claims, the resolution read is 1 ... 65535 dpi (0 means
// none given: the screen's), and a PNG saved from it carries that value.
TEST(JpegRead, ResolutionIsKeptWithin1To65535) {
  TempDir tmp;
  struct Case {
    const char* Name;
    std::uint32_t Num, Den;  // Exif resolution; 0/0: none, the JFIF density is patched instead
    int Dpi;
  } cases[] = {
      {"Exif 100000000 dpi", 100000000, 1, 65535},
      {"Exif a third of a dot per inch", 1, 3, kScreenDpi},
      {"Exif 300 dpi", 300, 1, 300},
      {"JFIF 65535 dots per centimetre", 0, 0, 65535},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.Name);
    TImageComponent c;
    c.Bitmap() = Smooth(8, 8);
    c.FormatParams().DpiX = c.FormatParams().DpiY = 1;  // JFIF 1 x 1: the Exif values count
    if (t.Den != 0) {
      const auto exif = ExifResolution(t.Num, t.Den);
      c.FormatParams().Metadata.Exif.assign(exif.begin() + 6, exif.end());  // the block without "Exif\0\0"
    }
    c.SaveToFileJpeg(tmp / "in.jpg");
    ASSERT_FALSE(c.Aborting()) << c.LastError();
    if (t.Den == 0) {
      // Units sit at byte 13 and the 16-bit big-endian X and Y densities at 14 to 17. 0xFFFF per
      // centimetre is about 166459 dpi and must come back as 65535.
      std::string file = ReadFile(tmp / "in.jpg");
      ASSERT_EQ(file.substr(6, 5), std::string("JFIF\0", 5));
      file[13] = 2;  // dots per centimetre
      for (int i = 14; i < 18; ++i) file[static_cast<std::size_t>(i)] = '\xFF';
      WriteFile(tmp / "in.jpg", file);
    }
    TImageComponent back;
    back.LoadFromFile(tmp / "in.jpg");
    ASSERT_FALSE(back.Aborting()) << back.LastError();
    // A third of a dot per inch is below 1 and reads as the screen resolution, like no value at
    // all. 100000000 dpi is cut to 65535.
    EXPECT_EQ(back.FormatParams().DpiX, t.Dpi);
    EXPECT_EQ(back.FormatParams().DpiY, t.Dpi);
    back.SaveToFilePNG(tmp / "out.png");
    ASSERT_FALSE(back.Aborting()) << back.LastError();
    TImageComponent png;
    png.LoadFromFile(tmp / "out.png");
    EXPECT_EQ(png.FormatParams().DpiX, t.Dpi);
  }
}

TEST(JpegWrite, RecordOptionsReachTheFile) {
  PICTARO_SKIP_WITHOUT_TOOL("/usr/bin/djpeg");
  TempDir tmp;
  TImageComponent c;
  c.Bitmap() = Smooth(40, 30);
  TFormatParams& p = c.FormatParams();
  p.DpiX = 300;
  p.DpiY = 150;
  p.JpegProgressive = true;
  p.JpegOptimalHuffman = true;
  p.JpegQuality = 95;
  // Smoothing, optimal Huffman tables and the DCT choice are checked only through djpeg reading
  // the file without error.
  p.JpegSmooth = 10;
  p.JpegDctMethod = 2;
  c.SaveToFileJpeg(tmp / "out.jpg");
  ASSERT_FALSE(c.Aborting()) << c.LastError();
  EXPECT_EQ(RunProgram({"/usr/bin/djpeg", "-rgb", tmp / "out.jpg"}).ExitCode, 0);
  TImageComponent back;
  back.LoadFromFile(tmp / "out.jpg");
  EXPECT_EQ(back.FormatParams().DpiX, 300);
  EXPECT_EQ(back.FormatParams().DpiY, 150);
  EXPECT_TRUE(back.FormatParams().JpegProgressive);
  if (HaveTool("/usr/bin/identify")) {
    EXPECT_EQ(RunProgram({"/usr/bin/identify", "-format", "%Q", tmp / "out.jpg"}).Out, "95");
  }
}

TEST(JpegWrite, OneBitImagesAreWrittenAsColour) {
  TempDir tmp;
  TImageComponent c;
  // Pixels with x of 10 or more are white; the rest are black.
  c.Bitmap() = Image1(20, 10, [](int x, int) { return x >= 10; });
  c.SaveToFileJpeg(tmp / "out.jpg");
  ASSERT_FALSE(c.Aborting()) << c.LastError();
  EXPECT_EQ(c.Bitmap().PixelFormat(), pf1Bit) << "saving converts a copy";
  TImageComponent back;
  back.LoadFromFile(tmp / "out.jpg");
  // Column 2 is in the black half and column 17 in the white half, both away from the edge at 10.
  EXPECT_LT(back.Bitmap().PixelAt(2, 5).g, 20);
  EXPECT_GT(back.Bitmap().PixelAt(17, 5).g, 235);
}

TEST(JpegWrite, FailedWriteKeepsTheOldFile) {
  TempDir tmp;
  WriteFile(tmp / "out.jpg", "old contents");
  TImageComponent c;
  c.Bitmap() = Image24(600, 400, [](int x, int y) { return MakeRGB(std::uint8_t(x * 7 ^ y), std::uint8_t(y * 13), std::uint8_t(x)); });
  // Writing past RLIMIT_FSIZE raises SIGXFSZ, whose default action ends the process. With the
  // signal ignored, the write fails with an error instead.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  // The test passes only if this busy 600-by-400 picture's output runs into the 20000-byte cap.
  small.rlim_cur = 20000;
  setrlimit(RLIMIT_FSIZE, &small);
  bool threw = false;
  try {
    c.SaveToFileJpeg(tmp / "out.jpg");
  } catch (const FileError&) {
    threw = true;
  }
  // The limit is restored before the checks, so later writes in the test run are not capped.
  setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_TRUE(threw);
  EXPECT_EQ(ReadFile(tmp / "out.jpg"), "old contents");
}

}  // namespace
}  // namespace pictaro
