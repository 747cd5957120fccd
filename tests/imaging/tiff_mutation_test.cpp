// Damaged TIFF files: every corpus TIFF with bytes flipped, directories
// scrambled and tails cut off must load or fail cleanly (the suite also runs
// under AddressSanitizer and UndefinedBehaviorSanitizer).
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "imaging/formats/tiff.h"
#include "support/test_env.h"

namespace pictaro {
namespace {

void Decode(const std::vector<std::uint8_t>& bytes, std::uint32_t index = 0) {
  TFormatParams params;
  params.TiffImageIndex = int(index);
  TDecodeTarget out;
  ReadTiff(bytes, params, TLimits{}, out);
  if (!out.Alpha.Empty()) {
    EXPECT_EQ(out.Alpha.Width, out.Image.Width());
    EXPECT_EQ(out.Alpha.Height, out.Image.Height());
  }
}

std::vector<std::vector<std::uint8_t>> CorpusTiffs() {
  std::vector<std::vector<std::uint8_t>> files;
  for (const char* folder : {"/tiff", "/broken"}) {
    for (const auto& entry : std::filesystem::directory_iterator(test::CorpusDir() + folder)) {
      std::string name = entry.path().filename().string();
      if (name.find(".tif") == std::string::npos && name.find(".fax") == std::string::npos) continue;
      std::string text = test::ReadFile(entry.path().string());
      files.emplace_back(text.begin(), text.end());
    }
  }
  return files;
}

TEST(TiffMutation, DamagedFilesNeverCrash) {
  PICTARO_SKIP_WITHOUT_CORPUS();
  auto files = CorpusTiffs();
  ASSERT_GT(files.size(), 60u);
  std::mt19937 random(2024);
  for (const auto& original : files) {
    Decode(original);
    // Where the first directory lies: the mutations favour it.
    std::size_t ifd = 0;
    if (original.size() >= 8) {
      bool big = original[0] == 'M';
      for (int i = 0; i < 4; ++i) ifd = ifd << 8 | original[std::size_t(big ? 4 + i : 7 - i)];
    }
    if (ifd >= original.size()) ifd = 0;
    for (int round = 0; round < 60; ++round) {
      std::vector<std::uint8_t> bytes = original;
      int kind = round % 4;
      if (kind == 0) {
        // A few random bytes anywhere.
        for (int i = 0; i < 4; ++i) bytes[random() % bytes.size()] = std::uint8_t(random());
      } else if (kind == 1 || kind == 2) {
        // Bytes of the directory: tags, types, counts, offsets.
        std::size_t span = std::min<std::size_t>(bytes.size() - ifd, 200);
        for (int i = 0; i < 3; ++i) {
          std::size_t at = ifd + random() % span;
          bytes[at] = kind == 1 ? std::uint8_t(random()) : std::uint8_t(0xFF);
        }
      } else {
        // Cut off.
        bytes.resize(random() % bytes.size());
      }
      Decode(bytes);
      if (round % 20 == 0) Decode(bytes, 1);
    }
  }
}

}  // namespace
}  // namespace pictaro
