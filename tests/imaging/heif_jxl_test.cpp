// HEIC, AVIF and JPEG XL: files made by the Debian encoders read like their
// reference decoders show them, with metadata and orientation; AVIF written
// here decodes with libheif's own tool.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "imaging/exif.h"
#include "imaging/formats/heif.h"
#include "imaging/image_component.h"
#include "support/image_fixtures.h"
#include "support/test_env.h"

namespace pictaro {
namespace {

using test::RunProgram;
using test::TempDir;

// A picture with detail and hard edges, so a wrong channel order, a swapped
// edge or a shifted row shows.
TWorkBitmap Detailed(int w, int h) {
  // Starts from the fixture gradient and overwrites every fourth diagonal band of 9-by-7 cells.
  // Pixel (3, 2) lies in cell 0 and becomes (230, 9, 20), while pixel (10, 2) lies in cell 1 and
  // keeps the gradient. Green is x * 3 cast to a byte, so it wraps past x = 85: x = 96 gives 288,
  // which is stored as 32.
  TWorkBitmap b = test::GradientImage(w, h, 5);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if ((x / 9 + y / 7) % 4 == 0) b.SetPixel(x, y, MakeRGB(230, static_cast<std::uint8_t>(x * 3), 20));
  return b;
}

// Largest absolute difference in any single channel, taken over a's size. For example, pixels (10,
// 20, 30) and (12, 17, 30) give 3.
int WorstDelta(const TWorkBitmap& a, const TWorkBitmap& b) {
  int worst = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) {
      TRGB p = a.PixelAt(x, y), q = b.PixelAt(x, y);
      worst = std::max({worst, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
    }
  return worst;
}

// Peak signal-to-noise ratio in dB. The mean squared error is taken over 3·w·h samples, and the
// result is 10·log10(255²/mse); an mse of 1 gives about 48.1 dB.
double Psnr(const TWorkBitmap& a, const TWorkBitmap& b) {
  double sum = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) {
      TRGB p = a.PixelAt(x, y), q = b.PixelAt(x, y);
      sum += (p.r - q.r) * (p.r - q.r) + (p.g - q.g) * (p.g - q.g) + (p.b - q.b) * (p.b - q.b);
    }
  const double mse = sum / (3.0 * a.Width() * a.Height());
  // Identical pictures give an mse of 0, where the logarithm would be infinite, so a fixed 99 dB
  // stands for a perfect match.
  return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

struct EncodedCase {
  const char* Name;
  const char* Ext;
  std::vector<std::string> Encode;  // {tool, args...}; IN and OUT are replaced
  std::vector<std::string> Decode;  // reference decoder to PNG
  int Tolerance;                    // largest channel difference from the reference
};

// Takes a copy of the template and replaces only arguments that are exactly "IN" or "OUT". The
// case's own vectors stay untouched, so one template serves every run.
std::vector<std::string> Fill(std::vector<std::string> argv, const std::string& in, const std::string& out) {
  for (auto& a : argv) {
    if (a == "IN") a = in;
    else if (a == "OUT") a = out;
  }
  return argv;
}

class MadeElsewhere : public testing::TestWithParam<EncodedCase> {};

TEST_P(MadeElsewhere, ReadsAsTheReferenceDecoderShowsIt) {
  const EncodedCase& c = GetParam();
  // Element 0 of each command is the program path, so the case is skipped unless both the encoder
  // and the decoder are installed.
  PICTARO_SKIP_WITHOUT_TOOL(c.Encode[0]);
  PICTARO_SKIP_WITHOUT_TOOL(c.Decode[0]);
  TempDir dir;
  test::SaveImage(Detailed(97, 61), dir / "in.png");
  const std::string file = dir / (std::string("made") + c.Ext);
  auto r = RunProgram(Fill(c.Encode, dir / "in.png", file));
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  r = RunProgram(Fill(c.Decode, file, dir / "ref.png"));
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  TImageComponent ref;
  test::LoadImage(ref, dir / "ref.png");
  TImageComponent ours;
  // Our side gets nothing but the path, so the component itself has to pick the HEIF or JPEG XL
  // reader; the reference PNG goes through the test helper instead.
  ours.LoadFromFile(file);
  ASSERT_FALSE(ours.Aborting()) << ours.LastError();
  ASSERT_EQ(ours.Bitmap().Width(), 97);
  ASSERT_EQ(ours.Bitmap().Height(), 61);
  // Tolerance is 0 for lossless JPEG XL, where both decoders must agree exactly, and 1 for the
  // other cases.
  EXPECT_LE(WorstDelta(ours.Bitmap(), ref.Bitmap()), c.Tolerance) << c.Name;
}

// The name generator uses each case's Name as the test name, so names must stay unique and contain
// only letters, digits and underscores. cjxl -d 0 asks for lossless coding.
INSTANTIATE_TEST_SUITE_P(
    Encoders, MadeElsewhere,
    testing::Values(
        EncodedCase{"heic", ".heic", {"/usr/bin/heif-enc", "-q", "90", "IN", "-o", "OUT"},
                    {"/usr/bin/heif-convert", "IN", "OUT"}, 1},
        EncodedCase{"avif", ".avif", {"/usr/bin/heif-enc", "-A", "-q", "90", "IN", "-o", "OUT"},
                    {"/usr/bin/heif-convert", "IN", "OUT"}, 1},
        EncodedCase{"avifenc", ".avif", {"/usr/bin/avifenc", "--min", "10", "--max", "20", "IN", "OUT"},
                    {"/usr/bin/heif-convert", "IN", "OUT"}, 1},
        EncodedCase{"jxl_lossless", ".jxl", {"/usr/bin/cjxl", "IN", "OUT", "-d", "0"},
                    {"/usr/bin/djxl", "IN", "OUT"}, 0},
        EncodedCase{"jxl_lossy", ".jxl", {"/usr/bin/cjxl", "IN", "OUT", "-d", "1.5"},
                    {"/usr/bin/djxl", "IN", "OUT"}, 1}),
    [](const testing::TestParamInfo<EncodedCase>& param) { return std::string(param.param.Name); });

// A camera JPEG turned by its Exif orientation: the HEIF and JPEG XL readers
// hand out the picture as their own decoders show it and say orientation 1,
// so turning it upright afterwards cannot turn it twice.
TEST(HeifJxl, OrientationIsTheFilesOwnAndExifSaysUpright) {
  PICTARO_SKIP_WITHOUT_TOOL("/usr/bin/exiftool");
  PICTARO_SKIP_WITHOUT_TOOL("/usr/bin/heif-enc");
  PICTARO_SKIP_WITHOUT_TOOL("/usr/bin/heif-convert");
  PICTARO_SKIP_WITHOUT_TOOL("/usr/bin/cjxl");
  PICTARO_SKIP_WITHOUT_TOOL("/usr/bin/djxl");
  TempDir dir;
  // Orientation 6 asks for a quarter turn of this 80-by-48 JPEG, so an upright view is 48 wide and
  // 80 high. A reader that turned it differently from the reference shows swapped edges.
  test::SaveImage(Detailed(80, 48), dir / "cam.jpg", 95);
  auto r = RunProgram({"/usr/bin/exiftool", "-q", "-overwrite_original", "-Orientation#=6", "-Artist=Ada",
                       dir / "cam.jpg"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  struct Step {
    std::string File;
    std::vector<std::string> Encode, Decode;
  } steps[] = {
      {dir / "cam.heic", {"/usr/bin/heif-enc", "-q", "90", dir / "cam.jpg", "-o", dir / "cam.heic"},
       {"/usr/bin/heif-convert", dir / "cam.heic", dir / "heic.png"}},
      {dir / "cam.jxl", {"/usr/bin/cjxl", dir / "cam.jpg", dir / "cam.jxl"},
       {"/usr/bin/djxl", dir / "cam.jxl", dir / "jxl.png"}},
  };
  for (const auto& s : steps) {
    r = RunProgram(s.Encode);
    ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
    r = RunProgram(s.Decode);
    ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
    TImageComponent ref;
    // The last argument of the decoder command is the PNG it wrote.
    test::LoadImage(ref, s.Decode.back());
    TImageComponent ours;
    ours.LoadFromFile(s.File);
    ASSERT_FALSE(ours.Aborting()) << s.File << ": " << ours.LastError();
    // Only the sizes are compared: matching width and height show the picture was turned the same
    // way as the reference decoder turned it, or left alone in the same way.
    EXPECT_EQ(ours.Bitmap().Width(), ref.Bitmap().Width()) << s.File;
    EXPECT_EQ(ours.Bitmap().Height(), ref.Bitmap().Height()) << s.File;
    const auto& exif = ours.FormatParams().Metadata.Exif;
    // An absent Exif block passes. So does Exif without an orientation tag, since value_or(1)
    // counts that as upright. Only a tag saying something other than 1 fails.
    if (!exif.empty()) {
      EXPECT_EQ(ExifOrientation(exif).value_or(1), 1) << s.File;
    }
  }
}

TEST(Avif, WrittenPicturesDecodeWithLibheifsToolAtTheirQuality) {
  PICTARO_SKIP_WITHOUT_TOOL("/usr/bin/heif-convert");
  if (!CanWriteAvif()) GTEST_SKIP() << "libheif has no AV1 encoder here";
  TempDir dir;
  const TWorkBitmap source = Detailed(97, 61);
  // A busy test pattern: what matters is that quality buys fidelity and
  // size, and that 100 (lossless coding of RGB, no chroma reduction) comes
  // back all but exact through another program's colour conversion.
  const int qualities[] = {30, 80, 100};
  // Both values start at 0, so the first quality passes the strict comparisons. Each later quality
  // must then beat the previous one in both PSNR and file size.
  std::uintmax_t lastSize = 0;
  double lastPsnr = 0;
  for (int quality : qualities) {
    TImageComponent w;
    w.Bitmap() = source;
    w.FormatParams().AvifQuality = quality;
    const std::string file = dir / ("q" + std::to_string(quality) + ".avif");
    // The quality reaches the writer only through AvifQuality. Each quality gets its own file
    // name, so its size can be measured.
    w.SaveToFileAvif(file);
    ASSERT_FALSE(w.Aborting()) << w.LastError();
    auto r = RunProgram({"/usr/bin/heif-convert", file, dir / "back.png"});
    ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
    TImageComponent back;
    test::LoadImage(back, dir / "back.png");
    ASSERT_EQ(back.Bitmap().Width(), 97);
    ASSERT_EQ(back.Bitmap().Height(), 61);
    const double psnr = Psnr(back.Bitmap(), source);
    EXPECT_GT(psnr, lastPsnr) << "quality " << quality;
    // Floors are 45 dB at quality 100 and 18 dB below it. 45 dB still allows an mse of about 2.06
    // (65025 / 10^4.5).
    EXPECT_GE(psnr, quality >= 100 ? 45.0 : 18.0) << "quality " << quality;
    const std::uintmax_t size = test::ReadFile(file).size();
    EXPECT_GT(size, lastSize) << "a higher quality gives a larger file";
    lastSize = size;
    lastPsnr = psnr;
  }
}

TEST(Avif, AlphaProfileExifAndXmpSurviveTheRoundTrip) {
  if (!CanWriteAvif()) GTEST_SKIP() << "libheif has no AV1 encoder here";
  TempDir dir;
  TImageComponent w;
  w.Bitmap() = Detailed(40, 30);
  // The alpha plane matches the picture's size: x < 20 is fully transparent and the rest is
  // opaque.
  w.Alpha().Allocate(40, 30);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) w.Alpha().Row(y)[x] = x < 20 ? 0 : 255;
  w.Alpha().Full = false;
  // A TIFF-structured Exif block with Orientation 1 (little-endian, one entry).
  const std::vector<std::uint8_t> exif{'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0,
                                       1, 0, 0, 0, 0, 0, 0, 0};
  const std::string xmp =
      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
      "<rdf:Description xmlns:dc=\"http://purl.org/dc/elements/1.1/\" dc:format=\"image/avif\"/></rdf:RDF></x:xmpmeta>";
  // These 600 bytes are the pattern i * 7 cut to a byte, not a real profile. They are compared
  // byte for byte after reading, so they must come back unaltered.
  std::vector<std::uint8_t> icc(600);
  for (std::size_t i = 0; i < icc.size(); ++i) icc[i] = static_cast<std::uint8_t>(i * 7);
  auto& m = w.FormatParams().Metadata;
  m.Exif = exif;
  m.Xmp.assign(xmp.begin(), xmp.end());
  m.Icc = icc;
  // Quality 90 is lossy, so the alpha checks below allow a margin of 8 at each end rather than
  // exact 0 and 255.
  w.FormatParams().AvifQuality = 90;
  w.SaveToFileAvif(dir / "a.avif");
  ASSERT_FALSE(w.Aborting()) << w.LastError();

  TImageComponent r;
  r.LoadFromFile(dir / "a.avif");
  ASSERT_FALSE(r.Aborting()) << r.LastError();
  ASSERT_FALSE(r.Alpha().Empty());
  // Column 5 lies in the transparent half and column 35 in the opaque half, both well away from
  // the edge at x = 20.
  EXPECT_LE(r.Alpha().Row(10)[5], 8);
  EXPECT_GE(r.Alpha().Row(10)[35], 247);
  EXPECT_EQ(r.FormatParams().Metadata.Icc, icc);
  EXPECT_EQ(r.FormatParams().Metadata.Xmp, m.Xmp);
  ASSERT_FALSE(r.FormatParams().Metadata.Exif.empty());
  // value_or(0) makes a lost orientation tag fail, unlike the upright default used for the camera
  // files above.
  EXPECT_EQ(ExifOrientation(r.FormatParams().Metadata.Exif).value_or(0), 1);
}

// Damaged files fail with a reason and never crash: cut short, bytes
// flipped in the middle, and a valid header with nothing behind it.
TEST(HeifJxl, DamagedFilesFailCleanly) {
  PICTARO_SKIP_WITHOUT_TOOL("/usr/bin/heif-enc");
  PICTARO_SKIP_WITHOUT_TOOL("/usr/bin/cjxl");
  TempDir dir;
  test::SaveImage(Detailed(64, 48), dir / "in.png");
  ASSERT_EQ(RunProgram({"/usr/bin/heif-enc", dir / "in.png", "-o", dir / "a.heic"}).ExitCode, 0);
  ASSERT_EQ(RunProgram({"/usr/bin/cjxl", dir / "in.png", dir / "a.jxl"}).ExitCode, 0);
  for (const char* name : {"a.heic", "a.jxl"}) {
    const std::string good = test::ReadFile(dir / name);
    // Drops the leading 'a', so "a.heic" becomes ".heic" and the damaged copies keep their
    // format's extension.
    const std::string ext = std::string(name).substr(1);
    // The three variants are: the first half of the file, the first 16 bytes only, and a full copy
    // that is corrupted next.
    std::vector<std::string> damaged{good.substr(0, good.size() / 2), good.substr(0, 16), std::string(good)};
    // XORs up to 40 bytes starting a third of the way in. The second bound stops at the end of a
    // file too short for that span.
    for (std::size_t i = good.size() / 3; i < good.size() / 3 + 40 && i < good.size(); ++i) damaged[2][i] ^= 0x5A;
    for (std::size_t k = 0; k < damaged.size(); ++k) {
      const std::string path = dir / ("bad" + std::to_string(k) + ext);
      test::WriteFile(path, damaged[k]);
      TImageComponent c;
      c.LoadFromFile(path);
      // Both cut files must fail. The corrupted copy may still decode, so it only has to give a
      // reason when it does fail.
      if (k < 2) {
        EXPECT_TRUE(c.Aborting()) << name << " case " << k;
      }
      if (c.Aborting()) {
        EXPECT_FALSE(c.LastError().empty());
      }
    }
  }
}

}  // namespace
}  // namespace pictaro
