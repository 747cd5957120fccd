// Pictures resampled while they are decoded against pictures decoded whole
// first: the same pixels, alpha plane and metadata for every kind of source,
// orientation and preset size, and the whole-picture path where streaming
// cannot give the same result.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>

#include "core/batch/convert_one.h"
#include "core/work_observer.h"
#include "imaging/exif.h"
#include "support/image_fixtures.h"
#include "support/test_env.h"

namespace pictaro {
namespace {

using test::RunProgram;
using test::TempDir;

struct TSource {
  std::string Name;
  bool Streams;  // resampled while decoded when the picture gets smaller
};

struct StreamDecodeFixture : ::testing::Test {
  TempDir dir;
  TWorkObserver events;

  // A gradient with sharp noise, so every kernel and its clamps leave traces.
  static TWorkBitmap Picture(int w, int h) {
    TWorkBitmap b = test::GradientImage(w, h, 3);
    std::mt19937 rng(5);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (rng() % 5 == 0) b.SetPixel(x, y, MakeRGB(std::uint8_t(rng()), rng() & 1 ? 255 : 0, std::uint8_t(x * y)));
    return b;
  }

  void Convert(const std::string& from, const std::string& to, std::vector<std::string> options) {
    std::vector<std::string> argv = {"/usr/bin/convert", dir / from};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back(dir / to);
    auto r = RunProgram(argv);
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
  }

  void Orient(const std::string& name, int orientation) {
    auto r = RunProgram({"/usr/bin/exiftool", "-q", "-overwrite_original", "-n", "-Orientation=" + std::to_string(orientation),
                         dir / name});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
  }

  // The sources, built once per test from one odd-sized picture.
  std::vector<TSource> MakeSources(int w, int h) {
    test::SaveImage(Picture(w, h), dir / "rgb.jpg");
    test::SaveGrayJpeg(Picture(w, h), dir / "gray.jpg");
    test::SaveImage(Picture(w, h), dir / "rgb.png");
    std::vector<TSource> sources = {{"rgb.jpg", true}, {"gray.jpg", true}, {"rgb.png", true}};
    if (!test::HaveTool("/usr/bin/convert") || !test::HaveTool("/usr/bin/exiftool")) return sources;
    Convert("rgb.png", "cmyk.jpg", {"-colorspace", "CMYK"});
    Convert("rgb.png", "gray.png", {"-colorspace", "Gray"});
    Convert("rgb.png", "palette.png", {"-colors", "50", "-type", "Palette"});
    Convert("rgb.png", "alpha.png", {"-alpha", "set", "-channel", "A", "-fx", "(i*j)%7/7", "+channel"});
    Convert("rgb.png", "interlaced.png", {"-interlace", "PNG"});
    Convert("rgb.png", "bilevel.png", {"-monochrome"});
    Convert("rgb.png", "pic.bmp", {});
    for (std::string n : {"cmyk.jpg", "gray.png", "palette.png", "alpha.png"}) sources.push_back({n, true});
    // Interlaced and 1-bit files, and formats without a row reader, are decoded whole.
    for (std::string n : {"interlaced.png", "bilevel.png", "pic.bmp"}) sources.push_back({n, false});
    for (int o = 1; o <= 8; ++o) {
      const std::string name = "orient" + std::to_string(o) + ".jpg";
      std::filesystem::copy_file(dir / "rgb.jpg", dir / name);
      Orient(name, o);
      // (Quarter turns, when applied, make rows of columns: decoded whole.)
      sources.push_back({name, true});
    }
    std::filesystem::copy_file(dir / "alpha.png", dir / "orient3.png");
    Orient("orient3.png", 3);
    sources.push_back({"orient3.png", true});
    return sources;
  }

  struct TResult {
    TCodecStatus Error;
    TWorkBitmap Image;
    TAlphaMask Alpha;
    std::vector<std::uint8_t> Exif;
    bool Streamed = false;
    int ScaleUsed = 1;
  };

  TResult Process(const std::string& name, const TImgSettings& s, bool stream) {
    TConvertContext ctx;
    ctx.StreamDecode = stream;
    TFileJob job{dir / name, name, dir / "", dir / ("out-" + name)};
    TResult r;
    r.Error = ProcessImage(job, s, ctx, events, false);
    r.Image = ctx.Work.Bitmap();
    r.Alpha = ctx.Work.Alpha();
    r.Exif = ctx.Work.FormatParams().Metadata.Exif;
    r.Streamed = ctx.Streamed;
    r.ScaleUsed = ctx.Work.FormatParams().JpegScaleUsed;
    return r;
  }
};

bool SameImage(const TWorkBitmap& a, const TWorkBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height() || a.PixelFormat() != b.PixelFormat()) return false;
  for (int y = 0; y < a.Height(); ++y)
    if (!std::equal(a.Row(y), a.Row(y) + a.RowBytes(), b.Row(y))) return false;
  return true;
}

TEST_F(StreamDecodeFixture, StreamedPicturesMatchTheWholePicturePath) {
  const std::vector<TSource> sources = MakeSources(301, 203);
  struct TPreset {
    int width, height;
    TImgFilter filter;
    TColorDepth colors;
    bool aspect, autoRotate, fast;
  } presets[] = {
      {97, 97, TImgFilter::Bell, TColorDepth::Bits24, true, true, false},
      {120, 51, TImgFilter::Lanczos3, TColorDepth::Bits24, false, true, false},
      {77, 131, TImgFilter::Mitchell, TColorDepth::Colors256, true, true, false},
      {300, 202, TImgFilter::Bell, TColorDepth::Bits24, true, false, false},
      {64, 48, TImgFilter::Lanczos3, TColorDepth::Bits24, true, true, true},
      {1000, 1000, TImgFilter::Bell, TColorDepth::Bits24, true, true, false},
  };
  for (const TPreset& p : presets) {
    TImgSettings s;
    s.ImgResize = TImgResize::Custom;
    s.ImgWidth = p.width;
    s.ImgHeight = p.height;
    s.ImgFilter = p.filter;
    s.ImgColors = p.colors;
    s.ImgAspect = p.aspect;
    s.ImgAutoRotate = p.autoRotate;
    s.FastResize = p.fast;
    s.ImgOnlySmaller = true;
    for (const TSource& src : sources) {
      SCOPED_TRACE(src.Name + " into " + std::to_string(p.width) + "x" + std::to_string(p.height));
      const TResult whole = Process(src.Name, s, false);
      const TResult streamed = Process(src.Name, s, true);
      ASSERT_EQ(whole.Error.Detail, "");
      ASSERT_EQ(streamed.Error.Detail, "");
      EXPECT_FALSE(whole.Streamed);
      // A box the picture fits in leaves it at its size: nothing to stream.
      const bool smaller = p.width < 301 || p.height < 203;
      const bool turned = src.Name.rfind("orient", 0) == 0 && src.Name[6] >= '5' && p.autoRotate;
      EXPECT_EQ(streamed.Streamed, src.Streams && smaller && !turned);
      EXPECT_TRUE(SameImage(whole.Image, streamed.Image));
      EXPECT_EQ(whole.Alpha.Data, streamed.Alpha.Data);
      EXPECT_EQ(whole.Alpha.Full, streamed.Alpha.Full);
      EXPECT_EQ(whole.Exif, streamed.Exif);
      if (p.autoRotate && !whole.Exif.empty()) {
        EXPECT_EQ(ExifOrientation(streamed.Exif), 1);
      }
    }
  }
}

// FastResize decodes at the smallest DCT scale that still covers the fitted
// size (for a wide picture its width alone), and the output gets the size of
// the exact path: 1201x500 fits 150x150 as 150x62, where its 1/8 decode of
// 151x63 alone would give 150x63. Quarter turns (decoded whole) too.
TEST_F(StreamDecodeFixture, FastDecodesAsSmallAsCoversTheBoxAndKeepsTheExactSize) {
  test::SaveImage(Picture(1201, 500), dir / "wide.jpg");
  using TEdges = std::pair<int, int>;
  std::vector<std::pair<std::string, TEdges>> sources = {{"wide.jpg", {150, 62}}};
  if (test::HaveTool("/usr/bin/exiftool")) {
    std::filesystem::copy_file(dir / "wide.jpg", dir / "turned.jpg");
    Orient("turned.jpg", 6);
    sources.push_back({"turned.jpg", {62, 150}});
  }
  TImgSettings s;
  s.ImgResize = TImgResize::Custom;
  s.ImgWidth = 150;
  s.ImgHeight = 150;
  s.ImgAutoRotate = true;
  for (const auto& [name, size] : sources) {
    for (bool stream : {false, true}) {
      SCOPED_TRACE(name + (stream ? " streamed" : " whole"));
      s.FastResize = false;
      const TResult exact = Process(name, s, stream);
      s.FastResize = true;
      const TResult fast = Process(name, s, stream);
      ASSERT_EQ(fast.Error.Detail, "");
      EXPECT_EQ(exact.ScaleUsed, 1);
      EXPECT_EQ(fast.ScaleUsed, 8);
      EXPECT_EQ(TEdges(exact.Image.Width(), exact.Image.Height()), size);
      EXPECT_EQ(TEdges(fast.Image.Width(), fast.Image.Height()), size);
    }
  }
  // A stretched picture needs both edges to cover the box: 500 / 2 < 300.
  s.ImgAspect = false;
  s.ImgWidth = 150;
  s.ImgHeight = 300;
  const TResult stretched = Process("wide.jpg", s, true);
  EXPECT_EQ(stretched.ScaleUsed, 1);
  EXPECT_EQ(TEdges(stretched.Image.Width(), stretched.Image.Height()), TEdges(150, 300));
}

// A damaged file fails the same way streamed or not, and leaves no picture.
TEST_F(StreamDecodeFixture, TruncatedFilesFailAsBefore) {
  test::SaveImage(Picture(301, 203), dir / "rgb.jpg");
  test::SaveImage(Picture(301, 203), dir / "rgb.png");
  TImgSettings s;
  s.ImgResize = TImgResize::Custom;
  s.ImgWidth = 50;
  s.ImgHeight = 50;
  for (std::string name : {"rgb.jpg", "rgb.png"}) {
    const std::string data = test::ReadFile(dir / name);
    const std::string cut = "cut-" + name;
    test::WriteFile(dir / cut, data.substr(0, data.size() / 2));
    const TResult whole = Process(cut, s, false);
    const TResult streamed = Process(cut, s, true);
    EXPECT_EQ(streamed.Error.Code, TReadError::Truncated) << name;
    EXPECT_EQ(streamed.Error.Detail, whole.Error.Detail);
    EXPECT_EQ(streamed.Error.Code, whole.Error.Code);
  }
}

}  // namespace
}  // namespace pictaro
