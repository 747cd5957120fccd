// Randomly damaged GIF, BMP and PCX files: the readers never crash, never
// hang and never report an image they did not fill.
#include <gtest/gtest.h>

#include <random>

#include "imaging/codec.h"
#include "support/corpus_manifest.h"
#include "support/test_env.h"

namespace pictaro {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Mutate(const Bytes& original, std::mt19937& rng) {
  Bytes b = original;
  switch (rng() % 4) {
    case 0:  // a few bytes of the headers
      for (int i = 0; i < 1 + static_cast<int>(rng() % 4); ++i)
        b[rng() % std::min<std::size_t>(b.size(), 160)] = static_cast<std::uint8_t>(rng());
      break;
    case 1:  // bytes anywhere
      for (int i = 0; i < 1 + static_cast<int>(rng() % 16); ++i) b[rng() % b.size()] = static_cast<std::uint8_t>(rng());
      break;
    case 2:  // cut short
      b.resize(rng() % b.size());
      break;
    default:  // a field set to an extreme
      for (std::size_t i = rng() % std::min<std::size_t>(b.size(), 64), n = 0; n < 4 && i < b.size(); ++i, ++n)
        b[i] = (rng() & 1) ? 0xFF : 0x00;
      break;
  }
  return b;
}

TEST(MutatedGifBmpPcx, FailCleanlyOrDeliverAWholeImage) {
  PICTARO_SKIP_WITHOUT_CORPUS();
  std::mt19937 rng(20240601);
  int files = 0;
  for (const char* folder : {"gif", "bmp", "pcx"}) {
    const TCodec& codec = std::string(folder) == "gif" ? GifCodec() : std::string(folder) == "bmp" ? BmpCodec() : PcxCodec();
    for (const auto& e : test::ManifestEntries(folder)) {
      const std::string content = test::ReadFile(test::CorpusDir() + "/" + e.Path);
      const Bytes original(content.begin(), content.end());
      ++files;
      for (int i = 0; i < 100; ++i) {
        const Bytes damaged = Mutate(original, rng);
        TFormatParams params;
        TLimits limits;
        limits.MaxPixels = 1 << 22;
        TDecodeTarget out;
        const TCodecStatus error = codec.Read(damaged, params, limits, out);
        if (!error.Failed()) {
          ASSERT_FALSE(out.Image.Empty()) << e.Path << " mutation " << i;
          ASSERT_GE(out.Image.Width(), 1);
          EXPECT_EQ(out.Image.Width(), params.Width) << e.Path;
          EXPECT_EQ(out.Image.Height(), params.Height) << e.Path;
        }
      }
    }
  }
  EXPECT_GT(files, 60);
}

}  // namespace
}  // namespace pictaro
