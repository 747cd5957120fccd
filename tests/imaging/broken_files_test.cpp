// Damaged and hostile files: every reader fails cleanly, as the corpus
// manifest says, and randomly damaged JPEG and PNG files never crash.
#include <gtest/gtest.h>

#include <random>

#include "imaging/codec.h"
#include "imaging/image_component.h"
#include "support/engine_corpus.h"
#include "support/test_env.h"

namespace pictaro {
namespace {

using namespace test;

TEST(BrokenFiles, FailAsTheManifestSays) {
  PICTARO_SKIP_WITHOUT_CORPUS();
  const auto entries = ManifestEntries("broken");
  ASSERT_FALSE(entries.empty());
  for (const auto& e : entries) {
    // The JPEG and PNG readers; the other formats' tests hold their own files.
    if (e.Path.rfind("broken/jpeg_", 0) != 0 && e.Path.rfind("broken/png_", 0) != 0) continue;
    SCOPED_TRACE(e.Path + " (" + e.Expect + ")");
    TImageComponent c;
    c.Bitmap().Allocate(5, 4, pf24Bit);
    c.Bitmap().SetPixel(2, 2, MakeRGB(1, 2, 3));
    c.LoadFromFile(CorpusDir() + "/" + e.Path);
    if (e.Expect == "any") continue;  // reaching here without a crash is the test
    if (ReadBeyondTheManifest(e) && !c.Aborting()) continue;
    if (e.Expect == "abort-or-partial") {
      // Refused, or stopped with a picture that is no larger than the limit.
      if (!c.Aborting()) {
        EXPECT_LE(std::int64_t(c.Bitmap().Width()) * c.Bitmap().Height(), kDefaultMaxPixels);
      }
      continue;
    }
    EXPECT_TRUE(c.Aborting());
    EXPECT_FALSE(c.LastError().empty());
    if (e.Expect == "abort") {
      EXPECT_EQ(c.Bitmap().Width(), 5) << "the previous image stays";
      EXPECT_EQ(c.Bitmap().PixelAt(2, 2), MakeRGB(1, 2, 3));
    }
  }
}

TEST(BrokenFiles, ReasonsNameTheFault) {
  PICTARO_SKIP_WITHOUT_CORPUS();
  struct Case {
    const char* file;
    const char* reason;
    TReadError code;
  } cases[] = {
      {"jpeg_junk_150_bytes.jpg", "not a JPEG file: no start marker in the first 100 bytes", TReadError::BadSignature},
      {"jpeg_65535x65535.jpg", "JPEG error: Maximum supported image dimension is 65500 pixels", TReadError::TooLarge},
      {"png_bad_signature.png", "not a PNG file: bad signature", TReadError::BadSignature},
      {"png_100000x100000.png", "image too large: 100000 x 100000", TReadError::TooLarge},
      {"png_truncated_idat.png", "truncated PNG data", TReadError::Truncated},
  };
  for (const auto& c : cases) {
    TImageComponent comp;
    comp.LoadFromFile(CorpusDir() + "/broken/" + c.file);
    EXPECT_TRUE(comp.Aborting()) << c.file;
    EXPECT_EQ(comp.LastError(), c.reason) << c.file;
    EXPECT_EQ(comp.LastErrorCode(), c.code) << c.file;
  }
}

TEST(BrokenFiles, ImpossibleSizeForTheDataIsRefusedBeforeAllocating) {
  // A PNG header of 20000 x 10000 RGB with a few bytes of data: deflate
  // cannot hold 600 MB in them, so nothing is allocated.
  PICTARO_SKIP_WITHOUT_CORPUS();
  TLimits limits;
  std::string png = ReadFile(CorpusDir() + "/png/rgb_3x3_interlaced.png");
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) png[at + i] = static_cast<char>(v >> (24 - 8 * i));
  };
  put32(16, 20000);
  put32(20, 10000);
  TFormatParams params;
  TDecodeTarget out;
  // The IHDR CRC no longer matches; libpng would stop there, so recompute it.
  std::uint32_t crc = 0xFFFFFFFF;
  for (std::size_t i = 12; i < 29; ++i) {
    crc ^= static_cast<std::uint8_t>(png[i]);
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
  }
  put32(29, ~crc);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(png.data());
  const TCodecStatus error = PngCodec().Read({bytes, png.size()}, params, limits, out);
  EXPECT_EQ(error.Code, TReadError::Truncated) << error.Detail;
  EXPECT_NE(error.Detail.find("truncated PNG data"), std::string::npos) << error.Detail;
  EXPECT_TRUE(out.Image.Empty());
}

// Truncations and byte flips of valid files: each load ends, with or
// without Aborting, and the sanitizer run checks every access.
TEST(BrokenFiles, MutatedJpegAndPngFilesFailCleanly) {
  PICTARO_SKIP_WITHOUT_CORPUS();
  const char* seeds[] = {"jpeg/baseline_420_q75.jpg", "jpeg/progressive_420.jpg", "jpeg/arithmetic.jpg",
                         "jpeg/ycck_adobe.jpg",        "png/palette_4bit_interlaced.png",
                         "png/rgba_16bit_interlaced.png", "png/gray_1bit.png", "png/rgb_8bit_trns.png"};
  std::mt19937 rng(1234);
  TLimits limits;
  limits.MaxPixels = 1 << 22;
  for (const char* seed : seeds) {
    const std::string original = ReadFile(CorpusDir() + "/" + seed);
    const TCodec* codec = CodecForPath(seed);
    ASSERT_NE(codec, nullptr);
    for (int round = 0; round < 60; ++round) {
      std::string data = original;
      if (round % 3 == 0) {
        data.resize(rng() % data.size());
      } else {
        const int flips = 1 + static_cast<int>(rng() % 8);
        for (int i = 0; i < flips; ++i) data[rng() % data.size()] = static_cast<char>(rng());
      }
      TFormatParams params;
      TDecodeTarget out;
      const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.data());
      const TCodecStatus error = codec->Read({bytes, data.size()}, params, limits, out);
      EXPECT_EQ(error.Failed(), !error.Detail.empty()) << seed << " round " << round;
      if (!error.Failed()) {
        EXPECT_FALSE(out.Image.Empty()) << seed << " round " << round;
      }
    }
  }
}

}  // namespace
}  // namespace pictaro
