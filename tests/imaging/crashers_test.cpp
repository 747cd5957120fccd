// Files that once crashed or hung a reader (tests/imaging/crashers/, named
// by the fault): every reader reads every one of them, whole and headers
// only, and each read ends quickly with a picture or a typed failure. The
// metadata_* files are blocks for the metadata editor, as its fuzz target
// gives them (first byte: the edit). Nothing here needs the outside corpus.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "imaging/codec.h"
#include "imaging/exif.h"
#include "imaging/metadata.h"
#include "imaging/photo_info.h"
#include "support/test_env.h"

namespace pictaro {
namespace {

namespace fs = std::filesystem;

// Lists the crasher files, leaving out the .md notes, and sorts them by path because
// directory_iterator gives no fixed order. Every test here then meets the files, and reports on
// them, in the same order on each run.
std::vector<fs::path> Crashers() {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(fs::path(PICTARO_SOURCE_DIR) / "tests/imaging/crashers"))
    if (entry.is_regular_file() && entry.path().extension() != ".md") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

// Dummy file names pick one codec per extension through CodecForPath. A codec that is missing or
// has no Read function is skipped, so fewer than nine readers can come back; the test below asks
// for at least eight.
std::vector<const TCodec*> Readers() {
  std::vector<const TCodec*> readers;
  for (const char* ext : {"a.jpg", "a.png", "a.bmp", "a.gif", "a.pcx", "a.tif", "a.webp", "a.heic", "a.jxl"}) {
    const TCodec* codec = CodecForPath(ext);
    if (codec && codec->Read) readers.push_back(codec);
  }
  return readers;
}

// Copies the file's bytes. Converting char to uint8_t keeps bytes above 0x7F at their value, from
// 128 to 255.
std::vector<std::uint8_t> Bytes(const fs::path& path) {
  const std::string text = test::ReadFile(path.string());
  return {text.begin(), text.end()};
}

// Checks the folder itself: at least ten files, each at most 16 * 1024 = 16384 bytes, and each
// with an underscore in its name, as in <format>_<fault>.<ext>.
TEST(ReaderCrashers, TheFolderHoldsSmallFilesNamedByTheirFault) {
  const auto files = Crashers();
  ASSERT_GE(files.size(), 10u);
  for (const auto& f : files) {
    EXPECT_LE(fs::file_size(f), 16u * 1024) << f << ": crashers stay small";
    const std::string name = f.filename().string();
    EXPECT_NE(name.find('_'), std::string::npos) << name << ": <format>_<fault>.<ext>";
  }
}

// Each file goes through each reader twice, headers only and then whole. Each read must end within
// 5 seconds. A failed status must carry a Detail and a successful one an empty Detail.
TEST(ReaderCrashers, EveryReaderEndsCleanlyOnEveryFile) {
  const auto readers = Readers();
  ASSERT_GE(readers.size(), 8u);
  for (const auto& file : Crashers()) {
    const std::vector<std::uint8_t> bytes = Bytes(file);
    for (const TCodec* codec : readers) {
      for (bool headerOnly : {true, false}) {
        TFormatParams params;
        TLimits limits;
        // 1 << 22 = 4194304 pixels, the size of 2048 x 2048. The check below holds any successful
        // full decode under this cap.
        limits.MaxPixels = std::int64_t(1) << 22;
        TDecodeTarget out;
        out.HeaderOnly = headerOnly;
        // steady_clock never goes backwards, so a clock change during a read cannot distort the
        // measured time.
        const auto start = std::chrono::steady_clock::now();
        const TCodecStatus status = codec->Read(bytes, params, limits, out);
        const auto took = std::chrono::steady_clock::now() - start;
        const std::string what = file.filename().string() + " with " + codec->Name + (headerOnly ? " (headers)" : "");
        EXPECT_LT(took, std::chrono::seconds(5)) << what;
        EXPECT_EQ(status.Failed(), !status.Detail.empty()) << what << ": a failure has a reason, a success none";
        // A header-only read may succeed without pixels, so only full reads must yield a non-empty
        // picture.
        if (!status.Failed() && !headerOnly) {
          EXPECT_FALSE(out.Image.Empty()) << what << ": success without a picture";
          // The product is taken in 64 bits, so 65535 x 65535 cannot overflow int before the
          // comparison.
          EXPECT_LE(std::int64_t(out.Image.Width()) * out.Image.Height(), limits.MaxPixels) << what;
        }
      }
    }
  }
}

// The file's own reader refuses the ones whose fault leaves nothing to show.
TEST(ReaderCrashers, OwnReaderGivesTheExpectedCode) {
  const fs::path dir = fs::path(PICTARO_SOURCE_DIR) / "tests/imaging/crashers";
  struct Case {
    const char* File;
    TReadError Code;
  } cases[] = {
      {"gif_min_code_size_10.gif", TReadError::Corrupt},
      {"gif_65535x65535_tiny.gif", TReadError::TooLarge},
      {"jpeg_65535x65535_header_only.jpg", TReadError::TooLarge},
      {"png_20000x10000_few_bytes.png", TReadError::Truncated},
      {"png_truncated_idat.png", TReadError::Truncated},
      {"pcx_65536x65536_tiny.pcx", TReadError::TooLarge},
      {"pcx_scan_lines_end_early.pcx", TReadError::Truncated},
      {"tiff_strip_beyond_eof.tif", TReadError::Truncated},
      {"tiff_100000x100000_tiny.tif", TReadError::TooLarge},
  };
  // Each case takes its codec from its own extension and reads with a default TLimits. The code
  // must match exactly; for example, png_truncated_idat.png must report Truncated and not Corrupt.
  for (const Case& c : cases) {
    const TCodec* codec = CodecForPath(c.File);
    ASSERT_NE(codec, nullptr) << c.File;
    TFormatParams params;
    TDecodeTarget out;
    const TCodecStatus status = codec->Read(Bytes(dir / c.File), params, TLimits{}, out);
    EXPECT_EQ(status.Code, c.Code) << c.File << ": " << status.Detail;
  }
}

TEST(ReaderCrashers, MetadataBlocksEditCleanly) {
  int blocks = 0;
  for (const auto& file : Crashers()) {
    if (file.filename().string().rfind("metadata_", 0) != 0) continue;
    ++blocks;
    const std::vector<std::uint8_t> data = Bytes(file);
    ASSERT_FALSE(data.empty());
    // Drops the edit byte. The rest, which is empty for a one-byte file, becomes the Exif, Xmp and
    // Iptc block alike.
    const std::vector<std::uint8_t> block(data.begin() + 1, data.end());
    TMetadataEdit edit;
    // Bit 0 of the edit byte keeps everything but the position, bit 1 asks for upright, and bit 2
    // sets the width to 70000 instead of 640. For example, 0x05 means AllButPosition, not upright,
    // width 70000.
    edit.Keep = (data[0] & 1) ? TMetadataKeep::AllButPosition : TMetadataKeep::All;
    edit.Upright = (data[0] & 2) != 0;
    edit.Width = (data[0] & 4) ? 70000 : 640;
    edit.Height = 480;
    TPictureMetadata record;
    record.Exif = record.Xmp = record.Iptc = block;
    ReadPhotoInfo(record);
    EditPictureMetadata(record, edit);
    // Whatever Exif survives the edit must have no thumbnail, and with AllButPosition no GPS
    // either.
    if (!record.Exif.empty()) {
      EXPECT_FALSE(HasExifThumbnail(record.Exif)) << file;
      if (edit.Keep == TMetadataKeep::AllButPosition) {
        EXPECT_FALSE(HasExifGps(record.Exif)) << file;
      }
    }
  }
  // Requiring two metadata_ files stops the loop from passing by finding none.
  EXPECT_GE(blocks, 2);
}

}  // namespace
}  // namespace pictaro
