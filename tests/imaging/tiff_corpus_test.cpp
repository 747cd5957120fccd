// Every TIFF of the image corpus against its reference decode, with the
// expectation its manifest line gives, plus the files whose handling the
// corpus leaves open, checked against what this reader chose to do.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "imaging/color_profile.h"
#include "imaging/image_component.h"
#include "support/color_difference.h"
#include "support/corpus_manifest.h"
#include "support/pixel_diff.h"
#include "support/test_env.h"

namespace pictaro {
namespace {

std::vector<test::TManifestEntry> TiffManifest() {
  auto lines = test::ManifestEntries("tiff");
  for (auto& e : test::ManifestEntries("broken"))
    if (e.Path.rfind("broken/tiff", 0) == 0) lines.push_back(e);
  return lines;
}

// The reference decode of a corpus file; the test fails when it is missing.
test::TRgbaImage Reference(const std::string& path) {
  test::TRgbaImage ref;
  std::string error = test::DecodeWithPil(test::CorpusDir() + "/ref/" + path + ".png", ref);
  EXPECT_EQ(error, "");
  return ref;
}

// Loads a corpus file into a fresh component.
struct Loaded {
  TImageComponent Component;
  explicit Loaded(const std::string& path) { Component.LoadFromFile(test::CorpusDir() + "/" + path); }
};

void ExpectAlphaMatches(const TAlphaMask& alpha, const test::TRgbaImage& ref, const std::string& path) {
  ASSERT_FALSE(alpha.Empty()) << path;
  int worst = 0;
  for (int y = 0; y < ref.Height; ++y)
    for (int x = 0; x < ref.Width; ++x) worst = std::max(worst, std::abs(int(alpha.Row(y)[x]) - int(ref.At(x, y)[3])));
  EXPECT_EQ(worst, 0) << path << ": alpha differs";
}

void CheckAgainstReference(const std::string& path, const std::string& expect) {
  Loaded file(path);
  const TImageComponent& c = file.Component;
  ASSERT_FALSE(c.Aborting()) << path << ": " << c.LastError();
  test::TRgbaImage ref = Reference(path);
  ASSERT_GT(ref.Width, 0);
  ASSERT_EQ(c.Bitmap().Width(), ref.Width) << path;
  ASSERT_EQ(c.Bitmap().Height(), ref.Height) << path;

  if (expect == "load-premultiplied") {
    // The engine divides the stored colours by alpha, as the reference did;
    // the two roundings may differ by one level.
    ASSERT_FALSE(c.Alpha().Empty()) << path;
    int worst = 0;
    for (int y = 0; y < ref.Height; ++y)
      for (int x = 0; x < ref.Width; ++x) {
        const std::uint8_t* r = ref.At(x, y);
        worst = std::max(worst, std::abs(int(c.Alpha().Row(y)[x]) - r[3]));
        if (r[3] == 0) continue;
        std::uint8_t ours[3];
        test::EnginePixel(c.Bitmap(), x, y, ours);
        for (int k = 0; k < 3; ++k) worst = std::max(worst, std::abs(int(ours[k]) - r[k]));
      }
    EXPECT_LE(worst, 1) << path;
    return;
  }
  if (expect == "load-rgb-only") {
    int worst = 0;
    for (int y = 0; y < ref.Height; ++y)
      for (int x = 0; x < ref.Width; ++x) {
        const std::uint8_t* r = ref.At(x, y);
        if (r[3] == 0) continue;
        std::uint8_t ours[3];
        test::EnginePixel(c.Bitmap(), x, y, ours);
        for (int k = 0; k < 3; ++k) worst = std::max(worst, std::abs(int(ours[k]) - r[k]));
      }
    EXPECT_LE(worst, 1) << path;
    return;
  }
  test::PixelDiff diff = test::ComparePixels(c.Bitmap(), ref);
  if (expect == "load-lossy") {
    EXPECT_LT(diff.MeanDelta, 2.0) << path << " " << diff.FirstDifference;
    return;
  }
  int tolerance = 0;
  if (expect.rfind("load-tolerance-", 0) == 0) tolerance = std::stoi(expect.substr(15));
  EXPECT_LE(diff.MaxDelta, tolerance) << path << ": " << diff.Differing << " pixels differ, first "
                                      << diff.FirstDifference;
  if (!c.Alpha().Empty() && expect == "load") ExpectAlphaMatches(c.Alpha(), ref, path);
}

// CMYK files: their references use the naive formula, this reader the
// standard CMYK profile (see CmykThroughTheStandardProfile).
const char* const kCmykFiles[] = {"tiff/cmyk8_lzw_pnmtotiffcmyk.tif", "tiff/cmyk8_none.tif"};

bool IsCmykFile(const std::string& path) {
  return std::find(std::begin(kCmykFiles), std::end(kCmykFiles), path) != std::end(kCmykFiles);
}

TEST(TiffCorpus, EveryFileMeetsItsExpectation) {
  PICTARO_SKIP_WITHOUT_CORPUS();
  PICTARO_SKIP_WITHOUT_TOOL("/usr/bin/python3");
  auto manifest = TiffManifest();
  ASSERT_GT(manifest.size(), 50u);
  for (const auto& line : manifest) {
    SCOPED_TRACE(line.Path);
    if (IsCmykFile(line.Path)) continue;
    if (line.Expect.rfind("load", 0) == 0) {
      CheckAgainstReference(line.Path, line.Expect);
    } else if (line.Expect == "abort") {
      Loaded file(line.Path);
      // Separate planes in tiles are decoded here; the test below checks them.
      if (line.Path == "broken/tiff_tiled_separate_planes.tif") continue;
      EXPECT_TRUE(file.Component.Aborting()) << line.Path;
      EXPECT_TRUE(file.Component.Bitmap().Empty()) << line.Path;
      EXPECT_FALSE(file.Component.LastError().empty()) << line.Path;
    } else if (line.Expect == "abort-partial") {
      Loaded file(line.Path);
      EXPECT_TRUE(file.Component.Aborting()) << line.Path;
    } else {
      // "any" and "abort-or-partial": no crash, no unbounded allocation.
      Loaded file(line.Path);
    }
  }
}

// CMYK files without a profile of their own are converted through the
// standard CMYK profile: within ΔE2000 1.5 of ImageMagick assigning that
// profile and converting to sRGB.
TEST(TiffCorpus, CmykThroughTheStandardProfile) {
  PICTARO_SKIP_WITHOUT_CORPUS();
  PICTARO_SKIP_WITHOUT_TOOL("/usr/bin/convert");
  const std::string srgb = "/usr/share/color/icc/sRGB.icc";
  if (!test::FileExists(StandardCmykProfilePath()) || !test::FileExists(srgb))
    GTEST_SKIP() << "colour profiles not installed";
  for (const char* path : kCmykFiles) {
    SCOPED_TRACE(path);
    const std::string file = test::CorpusDir() + "/" + path;
    Loaded ours(path);
    ASSERT_FALSE(ours.Component.Aborting()) << ours.Component.LastError();
    EXPECT_EQ(ours.Component.FormatParams().SamplesPerPixel, 4);
    auto peer = test::RunProgram({"/usr/bin/convert", file, "-profile", StandardCmykProfilePath(), "-profile", srgb,
                                  "-depth", "8", "ppm:-"});
    ASSERT_EQ(peer.ExitCode, 0) << peer.Err;
    EXPECT_LE(test::MaxDeltaE2000(test::PixelsOf(ours.Component.Bitmap(), nullptr), test::ParsePnm(peer.Out)), 1.5);
  }
}

// Files whose handling the corpus leaves open: what this reader does.
struct OpenCase {
  const char* Path;
  int Tolerance;  // against the reference
};

TEST(TiffCorpus, OpenCasesFollowLibtiff) {
  PICTARO_SKIP_WITHOUT_CORPUS();
  PICTARO_SKIP_WITHOUT_TOOL("/usr/bin/python3");
  const OpenCase cases[] = {
      {"tiff/fax_g3_lsb2msb.tif", 0},          // fill order 2: bits reversed before decoding
      {"tiff/fax_g4_minisblack.tif", 0},       // CCITT black-is-zero: coded white shows black
      {"tiff/gray16_lzw_predictor2.tif", 1},   // predictor summed on 16-bit samples
      {"tiff/gray2_minisblack.tif", 0},        // 2-bit gray scaled to 0, 85, 170, 255
      {"tiff/rgb8_lzw_predictor2_separate.tif", 0},
      {"tiff/gray_alpha8.tif", 0},             // gray and alpha
      {"tiff/deflate_unsupported.tif", 0},     // Deflate is read too
      {"tiff/cielab8.tif", 4},                 // D65 white, sRGB
      {"tiff/ycbcr_uncompressed_subsampled.tif", 0},  // (in fact RGB)
  };
  for (const auto& oc : cases) {
    SCOPED_TRACE(oc.Path);
    Loaded file(oc.Path);
    const TImageComponent& c = file.Component;
    ASSERT_FALSE(c.Aborting()) << c.LastError();
    test::TRgbaImage ref = Reference(oc.Path);
    ASSERT_GT(ref.Width, 0);
    test::PixelDiff diff = test::ComparePixels(c.Bitmap(), ref);
    EXPECT_LE(diff.MaxDelta, oc.Tolerance) << diff.Differing << " pixels differ, first " << diff.FirstDifference;
    if (!c.Alpha().Empty()) ExpectAlphaMatches(c.Alpha(), ref, oc.Path);
  }
}

TEST(TiffCorpus, SeparatePlanesInTilesAreDecoded) {
  PICTARO_SKIP_WITHOUT_CORPUS();
  PICTARO_SKIP_WITHOUT_TOOL("/usr/bin/python3");
  const std::string path = "broken/tiff_tiled_separate_planes.tif";
  Loaded file(path);
  ASSERT_FALSE(file.Component.Aborting()) << file.Component.LastError();
  test::TRgbaImage peer;
  ASSERT_EQ(test::DecodeWithPil(test::CorpusDir() + "/" + path, peer), "");
  test::PixelDiff diff = test::ComparePixels(file.Component.Bitmap(), peer);
  EXPECT_EQ(diff.MaxDelta, 0) << diff.FirstDifference;
}

}  // namespace
}  // namespace pictaro
