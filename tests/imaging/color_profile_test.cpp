// Embedded ICC profiles: read from JPEG, PNG, TIFF and WebP, converted to
// sRGB through Little CMS and compared with ImageMagick's conversion of the
// same file; kept, ignored, and written back unchanged.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

#include "imaging/color_profile.h"
#include "imaging/image_component.h"
#include "support/color_difference.h"
#include "support/engine_corpus.h"
#include "support/test_env.h"

namespace pictaro {
namespace {

using test::RunProgram;
using test::TempDir;
using test::TPixels;

constexpr const char* kConvert = "/usr/bin/convert";
constexpr const char* kSrgbIcc = "/usr/share/color/icc/sRGB.icc";
constexpr const char* kAdobeIcc = "/usr/share/color/icc/compatibleWithAdobeRGB1998.icc";
constexpr const char* kPsCmykIcc = "/usr/share/color/icc/ghostscript/ps_cmyk.icc";

#define SKIP_WITHOUT_PROFILE(path) \
  if (!test::FileExists(path)) GTEST_SKIP() << path << " is not installed"

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Saturated patches, where colour spaces differ most, and a few neutrals
// and everyday colours; 16 patches of 8 x 8 pixels.
TWorkBitmap Patches() {
  static const TRGB kColors[] = {
      MakeRGB(255, 0, 0),   MakeRGB(0, 255, 0),     MakeRGB(0, 0, 255),     MakeRGB(0, 255, 255),
      MakeRGB(255, 0, 255), MakeRGB(255, 255, 0),   MakeRGB(255, 128, 0),   MakeRGB(255, 255, 255),
      MakeRGB(0, 0, 0),     MakeRGB(128, 128, 128), MakeRGB(30, 10, 60),    MakeRGB(220, 170, 140),
      MakeRGB(80, 140, 220), MakeRGB(0, 90, 60),    MakeRGB(255, 0, 128),   MakeRGB(128, 255, 0)};
  TWorkBitmap b;
  b.Allocate(64, 16, pf24Bit);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 64; ++x) b.SetPixel(x, y, kColors[(y / 8) * 8 + x / 8]);
  return b;
}

std::string Ppm(const TWorkBitmap& b) {
  std::string s = "P6\n" + std::to_string(b.Width()) + " " + std::to_string(b.Height()) + "\n255\n";
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) {
      const TRGB c = b.PixelAt(x, y);
      s += {char(c.r), char(c.g), char(c.b)};
    }
  return s;
}

std::vector<std::uint8_t> SaveProfile(cmsHPROFILE p) {
  cmsUInt32Number size = 0;
  cmsSaveProfileToMem(p, nullptr, &size);
  std::vector<std::uint8_t> bytes(size);
  cmsSaveProfileToMem(p, bytes.data(), &size);
  cmsCloseProfile(p);
  return bytes;
}

// Display P3: D65 white, the P3 primaries and the sRGB tone curve. A long
// copyright text makes it larger than one JPEG marker can hold, when asked.
std::vector<std::uint8_t> DisplayP3(std::size_t padding = 0) {
  const cmsCIExyY white{0.3127, 0.3290, 1.0};
  const cmsCIExyYTRIPLE primaries{{0.680, 0.320, 1.0}, {0.265, 0.690, 1.0}, {0.150, 0.060, 1.0}};
  const cmsFloat64Number srgbCurve[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
  cmsToneCurve* curve = cmsBuildParametricToneCurve(nullptr, 4, srgbCurve);
  cmsToneCurve* curves[3] = {curve, curve, curve};
  cmsHPROFILE p = cmsCreateRGBProfile(&white, &primaries, curves);
  cmsFreeToneCurve(curve);
  if (padding > 0) {
    cmsMLU* text = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(text, "en", "US", std::string(padding, 'p').c_str());
    cmsWriteTag(p, cmsSigCopyrightTag, text);
    cmsMLUfree(text);
  }
  return SaveProfile(p);
}

TPixels PeerPixels(const std::vector<std::string>& argv) {
  auto r = RunProgram(argv);
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  return test::ParsePnm(r.Out);
}

TPixels Load(TImageComponent& c, const std::string& path) {
  c.LoadFromFile(path);
  EXPECT_FALSE(c.Aborting()) << path << ": " << c.LastError();
  return test::PixelsOf(c.Bitmap(), nullptr);
}

// Tagged pictures made by ImageMagick from the patches (it assigns the profile
// to the untagged source, or converts sRGB to CMYK and embeds the CMYK
// profile; CMYK as JPEG and as 8- and 16-bit TIFF), read by us and converted under ColorProfile 0, come out within
// ΔE2000 1.5 of ImageMagick's conversion of the same file to sRGB.
// Ghostscript's ps_cmyk.icc encodes the naive formula in tables with sharp
// corners, which Little CMS's precalculated grid rounds off by a few ΔE for
// saturated colours (ImageMagick evaluates it exactly); that case shows that
// the picture's own profile is used, not the standard one.
TEST(ColorProfile, ConvertedPicturesMatchImageMagick) {
  PICTARO_SKIP_WITHOUT_TOOL(kConvert);
  SKIP_WITHOUT_PROFILE(kSrgbIcc);
  SKIP_WITHOUT_PROFILE(kAdobeIcc);
  SKIP_WITHOUT_PROFILE(StandardCmykProfilePath());
  SKIP_WITHOUT_PROFILE(kPsCmykIcc);
  TempDir dir;
  test::WriteFile(dir / "patches.ppm", Ppm(Patches()));
  const std::vector<std::uint8_t> p3 = DisplayP3();
  test::WriteFile(dir / "p3.icc", std::string(p3.begin(), p3.end()));
  const std::string cmyk = StandardCmykProfilePath();
  struct Case {
    const char* name;
    std::vector<std::string> make;     // ImageMagick arguments between the source and the output
    std::vector<std::string> peerIn;   // profiles the peer assigns before converting (untagged CMYK)
    bool rgb;                          // a tagged RGB picture: the conversion must change it
    double tolerance = 1.5;
  } cases[] = {
      {"adobe.jpg", {"-profile", kAdobeIcc, "-quality", "98"}, {}, true},
      {"adobe.png", {"-profile", kAdobeIcc}, {}, true},
      {"p3.tif", {"-profile", dir / "p3.icc"}, {}, true},
      {"p3.webp", {"-profile", dir / "p3.icc", "-define", "webp:lossless=true"}, {}, true},
      {"cmyk.jpg", {"-profile", kSrgbIcc, "-profile", cmyk, "-quality", "95"}, {}, false},
      {"pscmyk.jpg", {"-profile", kSrgbIcc, "-profile", kPsCmykIcc, "-quality", "95"}, {}, false, 6.0},
      {"untagged_cmyk.jpg", {"-profile", kSrgbIcc, "-profile", cmyk, "-strip", "-quality", "95"}, {"-profile", cmyk},
       false},
      {"cmyk.tif", {"-profile", kSrgbIcc, "-profile", cmyk}, {}, false},
      {"cmyk16.tif", {"-profile", kSrgbIcc, "-profile", cmyk, "-depth", "16"}, {}, false},
      {"pscmyk.tif", {"-profile", kSrgbIcc, "-profile", kPsCmykIcc}, {}, false, 6.0},
      {"untagged_cmyk.tif", {"-profile", kSrgbIcc, "-profile", cmyk, "-strip"}, {"-profile", cmyk}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> make{kConvert, dir / "patches.ppm"};
    make.insert(make.end(), c.make.begin(), c.make.end());
    make.push_back(dir / c.name);
    auto made = RunProgram(make);
    ASSERT_EQ(made.ExitCode, 0) << made.Err;

    TImageComponent ours;
    const TPixels asRead = Load(ours, dir / c.name);
    EXPECT_EQ(ours.FormatParams().Metadata.Icc.empty(), c.peerIn.size() > 0);
    ApplyColorProfile(ours.Bitmap(), ours.FormatParams().Metadata, TColorProfileMode::ConvertToSrgb);
    EXPECT_TRUE(ours.FormatParams().Metadata.Icc.empty()) << "the converted picture carries no profile";

    std::vector<std::string> peer{kConvert, dir / c.name};
    peer.insert(peer.end(), c.peerIn.begin(), c.peerIn.end());
    peer.insert(peer.end(), {"-profile", kSrgbIcc, "-depth", "8", "ppm:-"});
    const TPixels reference = PeerPixels(peer);
    const double worst = test::MaxDeltaE2000(test::PixelsOf(ours.Bitmap(), nullptr), reference);
    EXPECT_LE(worst, c.tolerance);
    if (c.tolerance > 1.5) {
      const TPixels standard = PeerPixels({kConvert, dir / c.name, "+profile", "*", "-profile", cmyk, "-profile",
                                           kSrgbIcc, "-depth", "8", "ppm:-"});
      EXPECT_GT(test::MaxDeltaE2000(test::PixelsOf(ours.Bitmap(), nullptr), standard), 10.0);
    }
    if (c.rgb) {
      EXPECT_GT(test::MaxDeltaE2000(asRead, reference), 3.0) << "the profile must matter for this picture";
    }
  }
}

// Keeping: the pixels stay and each writer embeds the very same bytes, which
// exiftool and our reader find again. The large profile needs several JPEG
// APP2 markers.
TEST(ColorProfile, KeptProfileIsWrittenUnchanged) {
  PICTARO_SKIP_WITHOUT_TOOL("/usr/bin/exiftool");
  TempDir dir;
  const std::vector<std::uint8_t> small = DisplayP3(), large = DisplayP3(150000);
  ASSERT_GT(large.size(), 2u * 65519);
  struct Case {
    const char* name;
    const std::vector<std::uint8_t>& icc;
    void (TImageComponent::*save)(const std::string&);
  } cases[] = {{"a.jpg", small, &TImageComponent::SaveToFileJpeg}, {"b.jpg", large, &TImageComponent::SaveToFileJpeg},
               {"a.png", small, &TImageComponent::SaveToFilePNG},  {"a.tif", small, &TImageComponent::SaveToFileTIFF},
               {"a.webp", small, &TImageComponent::SaveToFileWebp}, {"b.webp", large, &TImageComponent::SaveToFileWebp}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TImageComponent out;
    out.Bitmap() = Patches();
    out.FormatParams().Metadata.Icc = c.icc;
    out.FormatParams().WebpQuality = 100;
    out.FormatParams().JpegQuality = 100;
    ApplyColorProfile(out.Bitmap(), out.FormatParams().Metadata, TColorProfileMode::Keep);
    EXPECT_EQ(test::MaxDifference(test::PixelsOf(out.Bitmap(), nullptr), test::PixelsOf(Patches(), nullptr), false), 0);
    (out.*c.save)(dir / c.name);
    ASSERT_FALSE(out.Aborting()) << out.LastError();
    auto r = RunProgram({"/usr/bin/exiftool", "-b", "-ICC_Profile", dir / c.name});
    EXPECT_TRUE(Bytes(r.Out) == c.icc) << "exiftool found " << r.Out.size() << " bytes";
    TImageComponent back;
    Load(back, dir / c.name);
    EXPECT_TRUE(back.FormatParams().Metadata.Icc == c.icc);
  }
}

// Ignoring drops the profile and keeps the pixels; untagged pictures and
// sRGB-tagged ones keep their pixels under every choice.
TEST(ColorProfile, IgnoredUntaggedAndSrgbPicturesKeepTheirPixels) {
  SKIP_WITHOUT_PROFILE(kSrgbIcc);
  const std::string srgb = test::ReadFile(kSrgbIcc);
  const TPixels original = test::PixelsOf(Patches(), nullptr);
  struct Case {
    std::vector<std::uint8_t> icc;
    TColorProfileMode mode;
    bool kept;  // the profile stays in the record for the writer
  } cases[] = {
      {DisplayP3(), TColorProfileMode::Ignore, false},
      {{}, TColorProfileMode::ConvertToSrgb, false},
      {{}, TColorProfileMode::Keep, false},
      {{}, TColorProfileMode::Ignore, false},
      {Bytes(srgb), TColorProfileMode::ConvertToSrgb, false},
      {Bytes(srgb), TColorProfileMode::Keep, true},
      {Bytes(srgb), TColorProfileMode::Ignore, false},
      {Bytes(std::string(200, 'x')), TColorProfileMode::ConvertToSrgb, false},  // not a profile: dropped, pixels kept
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.icc.size() << " bytes, mode " << static_cast<int>(c.mode));
    TWorkBitmap image = Patches();
    TPictureMetadata metadata;
    metadata.Icc = c.icc;
    ApplyColorProfile(image, metadata, c.mode);
    EXPECT_EQ(test::MaxDifference(test::PixelsOf(image, nullptr), original, false), 0);
    EXPECT_EQ(metadata.Icc.empty(), !c.kept);
  }
}

// A gray profile with a tone curve other than sRGB's maps every level
// through it; the gray picture stays gray.
TEST(ColorProfile, GrayProfilesConvertEveryChannel) {
  cmsToneCurve* gamma = cmsBuildGamma(nullptr, 1.0);
  const std::vector<std::uint8_t> linear = SaveProfile(cmsCreateGrayProfile(cmsD50_xyY(), gamma));
  cmsFreeToneCurve(gamma);
  TWorkBitmap image;
  image.Allocate(256, 1, pf24Bit);
  for (int x = 0; x < 256; ++x) image.SetPixel(x, 0, MakeRGB(std::uint8_t(x), std::uint8_t(x), std::uint8_t(x)));
  ASSERT_TRUE(ConvertToSrgb(image, linear));
  // Linear 50 % is sRGB level 188.
  EXPECT_NEAR(image.PixelAt(128, 0).g, 188, 2);
  for (int x = 0; x < 256; ++x) {
    const TRGB c = image.PixelAt(x, 0);
    EXPECT_TRUE(c.r == c.g && c.g == c.b) << x;
  }
}

// An RGB profile from primaries and one tone curve per channel.
std::vector<std::uint8_t> MatrixShaper(const cmsCIExyYTRIPLE& primaries, double gammaR, double gammaG,
                                       double gammaB) {
  const cmsCIExyY white{0.3127, 0.3290, 1.0};
  cmsToneCurve* curves[3] = {cmsBuildGamma(nullptr, gammaR), cmsBuildGamma(nullptr, gammaG),
                             cmsBuildGamma(nullptr, gammaB)};
  cmsHPROFILE p = cmsCreateRGBProfile(&white, &primaries, curves);
  for (cmsToneCurve* c : curves) cmsFreeToneCurve(c);
  return SaveProfile(p);
}

// Matrix-shaper profiles (curves and primaries) go through tables of our
// own; on a grid of every third level of each channel they must give what
// Little CMS computes in double precision, rounded, within one level, and
// that level mostly exact. The cases: a profile file, the P3 profile, and
// one with a different curve per channel and primaries wider than sRGB's by
// far (most of its colours are clipped).
TEST(ColorProfile, MatrixShaperProfilesAgreeWithLittleCms) {
  SKIP_WITHOUT_PROFILE(kAdobeIcc);
  const std::string adobe = test::ReadFile(kAdobeIcc);
  const cmsCIExyYTRIPLE wide{{0.7347, 0.2653, 1.0}, {0.1596, 0.8404, 1.0}, {0.0366, 0.0001, 1.0}};
  const std::vector<std::uint8_t> profiles[] = {Bytes(adobe), DisplayP3(), MatrixShaper(wide, 1.8, 2.2, 2.6)};
  std::vector<int> levels;
  for (int v = 0; v < 256; v += 3) levels.push_back(v);
  const int n = int(levels.size());
  for (const TColorKernel kernel : {TColorKernel::Best, TColorKernel::Wide, TColorKernel::Narrow})
    for (const auto& icc : profiles) {
      SCOPED_TRACE(kernel == TColorKernel::Best   ? "best kernel"
                   : kernel == TColorKernel::Wide ? "wide kernel"
                                                  : "narrow kernel");
      SCOPED_TRACE(icc.size());
      SetColorKernel(kernel);
      TWorkBitmap image;
      image.Allocate(n * n + 1, n, pf24Bit);  // an odd width: the last pixel of a row on its own
      for (int y = 0; y < n; ++y)
        for (int x = 0; x < n * n + 1; ++x)
          image.SetPixel(x, y,
                         MakeRGB(std::uint8_t(levels[std::size_t(x % (n * n)) / std::size_t(n)]),
                                 std::uint8_t(levels[std::size_t(x % n)]), std::uint8_t(levels[std::size_t(y)])));
      const TWorkBitmap original = image;
      EXPECT_TRUE(TRowsToSrgb(icc).Tabulated());
      // Adobe RGB shares sRGB's red and blue primaries, so each of its output
      // channels depends on two source channels; the other two profiles mix
      // all three into some output channel.
      if (kernel != TColorKernel::Narrow) {
        EXPECT_EQ(TRowsToSrgb(icc).PairTabulated(), WideColorKernelInUse() && &icc == &profiles[0]);
      }
      ASSERT_TRUE(ConvertToSrgb(image, icc));

      cmsHPROFILE in = cmsOpenProfileFromMem(icc.data(), cmsUInt32Number(icc.size()));
      cmsHPROFILE srgb = cmsCreate_sRGBProfile();
      cmsSetProfileVersion(srgb, 2.1);
      cmsHTRANSFORM exact = cmsCreateTransform(in, TYPE_RGB_DBL, srgb, TYPE_RGB_DBL, INTENT_PERCEPTUAL, 0);
      ASSERT_NE(exact, nullptr);
      int worst = 0;
      long offByOne = 0, total = 0;
      for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x) {
          const TRGB c = original.PixelAt(x, y);
          const double rgb[3] = {c.r / 255.0, c.g / 255.0, c.b / 255.0};
          double out[3];
          cmsDoTransform(exact, rgb, out, 1);
          const TRGB ours = image.PixelAt(x, y);
          const int got[3] = {ours.r, ours.g, ours.b};
          for (int k = 0; k < 3; ++k) {
            const int want = int(std::lround(std::clamp(out[k], 0.0, 1.0) * 255.0));
            const int d = std::abs(got[k] - want);
            worst = std::max(worst, d);
            offByOne += d == 1;
            ++total;
          }
        }
      cmsDeleteTransform(exact);
      cmsCloseProfile(srgb);
      cmsCloseProfile(in);
      SetColorKernel(TColorKernel::Best);
      EXPECT_LE(worst, 1);
      EXPECT_LT(double(offByOne) / double(total), 0.02);
    }
}

// Profiles with sRGB's red and blue primaries (Adobe RGB's) go through
// tables of channel pairs where the processor has 512-bit vectors: every
// one of the 2^24 colours comes out within one level of Little CMS's 16-bit
// transform, rounded, and mostly exact. The cases: the Adobe file and one
// with those primaries but a different curve per channel.
TEST(ColorProfile, PairTablesAgreeWithLittleCmsOnEveryColour) {
  if (!WideColorKernelInUse()) GTEST_SKIP() << "no 512-bit colour arithmetic on this processor";
  SKIP_WITHOUT_PROFILE(kAdobeIcc);
  const cmsCIExyYTRIPLE adobePrimaries{{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}};
  const std::vector<std::uint8_t> profiles[] = {Bytes(test::ReadFile(kAdobeIcc)),
                                                MatrixShaper(adobePrimaries, 1.8, 2.4, 2.0)};
  for (const auto& icc : profiles) {
    SCOPED_TRACE(icc.size());
    const TRowsToSrgb convert(icc);
    ASSERT_TRUE(convert.PairTabulated());
    cmsHPROFILE in = cmsOpenProfileFromMem(icc.data(), cmsUInt32Number(icc.size()));
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsSetProfileVersion(srgb, 2.1);
    cmsHTRANSFORM exact = cmsCreateTransform(in, TYPE_BGR_8, srgb, TYPE_BGR_16, INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE);
    ASSERT_NE(exact, nullptr);
    // One row per blue and green level, every red level along it (rows of
    // 256 pixels: four whole groups of 64).
    TWorkBitmap image;
    image.Allocate(256, 256 * 256, pf24Bit);
    for (int y = 0; y < image.Height(); ++y) {
      std::uint8_t* row = image.Row(y);
      for (int x = 0; x < 256; ++x) {
        row[3 * x] = std::uint8_t(y >> 8);
        row[3 * x + 1] = std::uint8_t(y & 255);
        row[3 * x + 2] = std::uint8_t(x);
      }
    }
    std::vector<std::uint16_t> want(std::size_t(image.Width()) * 3);
    int worst = 0;
    long offByOne = 0, total = 0;
    std::vector<std::uint8_t> source(want.size());
    for (int y = 0; y < image.Height(); ++y) {
      std::copy_n(image.Row(y), source.size(), source.begin());
      cmsDoTransform(exact, source.data(), want.data(), cmsUInt32Number(image.Width()));
      convert.Rows(image, y, 1);
      const std::uint8_t* got = image.Row(y);
      for (std::size_t i = 0; i < want.size(); ++i) {
        const int d = std::abs(int(got[i]) - int((want[i] + 128) / 257));
        worst = std::max(worst, d);
        offByOne += d == 1;
        ++total;
      }
    }
    cmsDeleteTransform(exact);
    cmsCloseProfile(srgb);
    cmsCloseProfile(in);
    EXPECT_LE(worst, 1);
    EXPECT_LT(double(offByOne) / double(total), 0.02);
  }
}

// Where the processor has 512-bit vectors, rows go through them 64 pixels at
// a time, the last group partly: rows of every length around those groups
// come out as the 128-bit arithmetic makes them, within one level, and the
// rows before and after the converted one stay untouched. The third profile
// (Adobe RGB's primaries) goes through the tables of channel pairs.
TEST(ColorProfile, WideAndNarrowKernelsAgree) {
  if (!WideColorKernelInUse()) GTEST_SKIP() << "no 512-bit colour arithmetic on this processor";
  const cmsCIExyYTRIPLE wide{{0.7347, 0.2653, 1.0}, {0.1596, 0.8404, 1.0}, {0.0366, 0.0001, 1.0}};
  const cmsCIExyYTRIPLE adobePrimaries{{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}};
  const std::vector<std::uint8_t> profiles[] = {DisplayP3(), MatrixShaper(wide, 1.8, 2.2, 2.6),
                                                MatrixShaper(adobePrimaries, 1.8, 2.4, 2.0)};
  std::mt19937 random(7);
  for (const auto& icc : profiles) {
    const TRowsToSrgb convert(icc);
    ASSERT_TRUE(convert.Tabulated());
    for (int width : {1, 2, 21, 22, 42, 63, 64, 65, 127, 128, 129, 1000}) {
      SCOPED_TRACE(width);
      TWorkBitmap source;
      source.Allocate(width, 3, pf24Bit);
      for (int y = 0; y < 3; ++y)
        for (int x = 0; x < width; ++x)
          source.SetPixel(x, y, MakeRGB(std::uint8_t(random()), std::uint8_t(random()), std::uint8_t(random())));
      auto run = [&](TColorKernel kernel) {
        TWorkBitmap image = source;
        SetColorKernel(kernel);
        convert.Rows(image, 1, 1);
        SetColorKernel(TColorKernel::Best);
        return image;
      };
      const TWorkBitmap wideResult = run(TColorKernel::Best), narrowResult = run(TColorKernel::Narrow);
      int worst = 0, changed = 0;
      for (int y = 0; y < 3; ++y)
        for (int x = 0; x < width; ++x) {
          const TRGB a = wideResult.PixelAt(x, y), b = narrowResult.PixelAt(x, y), s0 = source.PixelAt(x, y);
          if (y != 1) {
            ASSERT_TRUE(a.r == s0.r && a.g == s0.g && a.b == s0.b) << "row " << y << " written at pixel " << x;
            continue;
          }
          worst = std::max({worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
          changed += a.r != s0.r || a.g != s0.g || a.b != s0.b;
        }
      EXPECT_LE(worst, 1);
      EXPECT_GT(changed, 0) << "the profile must change these pixels";
    }
  }
}

// A JPEG reader asked to convert while decoding gives the pixels the
// conversion after the load gives, and no profile; a profile it cannot use
// stays in the record with the pixels untouched.
TEST(ColorProfile, ConversionWhileDecodingMatchesConversionAfterLoad) {
  TempDir dir;
  TImageComponent source;
  TWorkBitmap& b = source.Bitmap();
  b.Allocate(301, 40, pf24Bit);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 301; ++x)
      b.SetPixel(x, y, MakeRGB(std::uint8_t(x * 255 / 300), std::uint8_t(y * 6), std::uint8_t((x * 7 + y * 13) & 255)));
  const std::vector<std::uint8_t> p3 = DisplayP3();
  const std::vector<std::uint8_t> cut(p3.begin(), p3.begin() + long(p3.size() / 2));  // shorter than it says
  for (bool usable : {true, false}) {
    SCOPED_TRACE(usable ? "P3" : "cut short");
    const std::vector<std::uint8_t>& icc = usable ? p3 : cut;
    source.FormatParams().Metadata.Icc = icc;
    source.FormatParams().JpegQuality = 90;
    source.SaveToFileJpeg(dir / "tagged.jpg");
    ASSERT_FALSE(source.Aborting()) << source.LastError();

    TImageComponent after;
    const TPixels read = Load(after, dir / "tagged.jpg");
    ASSERT_EQ(after.FormatParams().Metadata.Icc, icc);
    ConvertToSrgb(after.Bitmap(), icc);

    TImageComponent during;
    during.FormatParams().SrgbWhileDecoding = true;
    const TPixels converted = Load(during, dir / "tagged.jpg");
    EXPECT_EQ(test::MaxDifference(converted, test::PixelsOf(after.Bitmap(), nullptr), false), 0);
    if (usable) {
      EXPECT_TRUE(during.FormatParams().Metadata.Icc.empty());
      EXPECT_GT(test::MaxDifference(converted, read, false), 10);
    } else {
      EXPECT_EQ(during.FormatParams().Metadata.Icc, icc);
      EXPECT_EQ(test::MaxDifference(converted, read, false), 0);
    }
  }
}

// The profile pieces of JPEG APP2 markers are put together by number;
// incomplete or contradicting sets give no profile.
TEST(ColorProfile, JpegMarkerPiecesAreAssembledByNumber) {
  auto piece = [](int number, int count, const std::string& data) {
    std::vector<std::uint8_t> s(Bytes(std::string("ICC_PROFILE") + '\0'));
    s.push_back(std::uint8_t(number));
    s.push_back(std::uint8_t(count));
    s.insert(s.end(), data.begin(), data.end());
    return s;
  };
  const auto other = Bytes("MPF\0 something else");
  struct Case {
    std::vector<std::vector<std::uint8_t>> markers;
    std::string expected;
  } cases[] = {
      {{piece(1, 1, "abc")}, "abc"},
      {{piece(1, 3, "ab"), other, piece(2, 3, "cd"), piece(3, 3, "ef")}, "abcdef"},
      {{piece(3, 3, "ef"), piece(1, 3, "ab"), piece(2, 3, "cd")}, "abcdef"},  // out of order
      {{piece(1, 3, "ab"), piece(3, 3, "ef")}, ""},                          // one missing
      {{piece(1, 2, "ab"), piece(1, 2, "ab"), piece(2, 2, "cd")}, ""},       // one twice
      {{piece(1, 2, "ab"), piece(2, 3, "cd")}, ""},                          // counts disagree
      {{piece(0, 1, "ab")}, ""},                                             // numbers start at 1
      {{piece(2, 1, "ab")}, ""},                                             // beyond the count
      {{piece(1, 1, "")}, ""},                                               // an empty piece
      {{other}, ""},
      {{}, ""},
  };
  for (const Case& c : cases) {
    std::vector<std::span<const std::uint8_t>> spans(c.markers.begin(), c.markers.end());
    const std::vector<std::uint8_t> icc = AssembleJpegIcc(spans);
    EXPECT_EQ(std::string(icc.begin(), icc.end()), c.expected);
  }
}

// Damaged profiles (a real one cut short, with changed bytes, or noise behind
// a plausible header) are refused without harm and leave the pixels alone.
TEST(ColorProfile, DamagedProfilesAreRefused) {
  const std::vector<std::uint8_t> good = DisplayP3();
  std::mt19937 random(7);
  std::vector<std::vector<std::uint8_t>> damaged;
  damaged.emplace_back(good.begin(), good.begin() + 140);
  damaged.emplace_back(good.begin(), good.begin() + long(good.size() / 2));
  std::vector<std::uint8_t> noise(good.begin(), good.begin() + 132);
  for (int i = 0; i < 2000; ++i) noise.push_back(std::uint8_t(random()));
  noise[0] = 0, noise[1] = 0, noise[2] = std::uint8_t(noise.size() >> 8), noise[3] = std::uint8_t(noise.size());
  damaged.push_back(noise);
  std::vector<std::uint8_t> manyTags = good;
  manyTags.at(130) = 0x7F;  // more tags than the profile has bytes for
  damaged.push_back(manyTags);
  for (const auto& icc : damaged) {
    SCOPED_TRACE(icc.size());
    TWorkBitmap image = Patches();
    EXPECT_FALSE(ConvertToSrgb(image, icc));
    EXPECT_EQ(test::MaxDifference(test::PixelsOf(image, nullptr), test::PixelsOf(Patches(), nullptr), false), 0);
  }
}

}  // namespace
}  // namespace pictaro
