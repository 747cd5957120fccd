// Reading headers alone (TImageIO::ProbeFile) tells what a whole load tells,
// for every file of the corpus that loads, in every format the engine reads,
// and never decodes pixels.
#include <gtest/gtest.h>

#include <filesystem>

#include "imaging/image_component.h"
#include "imaging/memory_estimate.h"
#include "support/image_fixtures.h"
#include "support/test_env.h"

namespace pictaro {
namespace {

namespace fs = std::filesystem;

// Compares the record fields on which a probe and a whole load must agree, with the path in any
// failure. SamplesPerPixel is not compared for WebP files.
void ExpectSameRecord(const TFormatParams& probed, const TFormatParams& loaded, const std::string& path) {
  SCOPED_TRACE(path);
  EXPECT_EQ(probed.FileType, loaded.FileType);
  EXPECT_EQ(probed.BitsPerSample, loaded.BitsPerSample);
  if (loaded.FileType != ftWEBP) {
    EXPECT_EQ(probed.SamplesPerPixel, loaded.SamplesPerPixel);
  }
  EXPECT_EQ(probed.DpiX, loaded.DpiX);
  EXPECT_EQ(probed.DpiY, loaded.DpiY);
  EXPECT_EQ(probed.ColorMapCount, loaded.ColorMapCount);
  EXPECT_EQ(probed.JpegMarkers, loaded.JpegMarkers);
  EXPECT_EQ(probed.JpegProgressive, loaded.JpegProgressive);
  EXPECT_EQ(probed.JpegFullWidth, loaded.JpegFullWidth);
  EXPECT_EQ(probed.GifImageCount, loaded.GifImageCount);
  EXPECT_EQ(probed.GifComments, loaded.GifComments);
  EXPECT_EQ(probed.GifTransparent, loaded.GifTransparent);
  EXPECT_EQ(probed.GifWinWidth, loaded.GifWinWidth);
  EXPECT_EQ(probed.TiffImageCount, loaded.TiffImageCount);
  EXPECT_EQ(probed.TiffCompression, loaded.TiffCompression);
  EXPECT_EQ(probed.TiffPageName, loaded.TiffPageName);
  EXPECT_EQ(probed.PcxVersion, loaded.PcxVersion);
  EXPECT_EQ(probed.BmpCompression, loaded.BmpCompression);
  EXPECT_EQ(probed.PngInterlaced, loaded.PngInterlaced);
}

TEST(Probe, TellsWhatALoadTellsForEveryCorpusFile) {
  PICTARO_SKIP_WITHOUT_CORPUS();
  // WebP from our own writer: the corpus has none.
  test::TempDir tmp;
  TImageComponent maker;
  maker.Bitmap() = test::GradientImage(61, 47);
  maker.SaveToFileWebp(tmp / "made.webp");
  // The list starts with a WebP written here. It then takes every regular corpus file a codec
  // claims by its path, except the reference decodes under /ref/.
  std::vector<std::string> paths{tmp / "made.webp"};
  for (auto& e : fs::recursive_directory_iterator(test::CorpusDir()))
    if (e.is_regular_file() && CodecForPath(e.path()) && e.path().string().find("/ref/") == std::string::npos)
      paths.push_back(e.path());
  int loaded = 0;
  for (const auto& path : paths) {
    TImageComponent whole, header;
    whole.LoadFromFile(path);
    header.ProbeFile(path);
    // A probe must leave the bitmap and the alpha plane empty even for files whose full load
    // fails, so these checks come before the skip.
    EXPECT_TRUE(header.Bitmap().Empty()) << path;
    EXPECT_TRUE(header.Alpha().Empty()) << path;
    if (whole.Aborting()) continue;
    ++loaded;
    ASSERT_FALSE(header.Aborting()) << path << ": " << header.LastError();
    EXPECT_EQ(header.FormatParams().Width, whole.Bitmap().Width()) << path;
    EXPECT_EQ(header.FormatParams().Height, whole.Bitmap().Height()) << path;
    ExpectSameRecord(header.FormatParams(), whole.FormatParams(), path);
    // The estimate of a load covers what the load keeps.
    const std::uint64_t kept = whole.Bitmap().RowBytes() * std::uint64_t(whole.Bitmap().Height()) +
                               whole.Alpha().Data.size();
    EXPECT_GE(LoadBytes(header.FormatParams()), kept) << path;
  }
  // More than 200 files must load, so a corpus that is missing or mostly fails cannot pass
  // unnoticed.
  EXPECT_GT(loaded, 200);
}

// Files refused for their size, or unreadable, must abort in both paths with the same error text.
TEST(Probe, SizeRefusalsAndUnreadableFilesAreReportedAsByALoad) {
  PICTARO_SKIP_WITHOUT_CORPUS();
  for (const char* name : {"broken/gif_65535x65535.gif", "broken/jpeg_65535x65535.jpg", "broken/bmp_zero_width.bmp",
                           "broken/pcx_bad_manufacturer.pcx"}) {
    const std::string path = test::CorpusDir() + "/" + name;
    TImageComponent whole, header;
    whole.LoadFromFile(path);
    header.ProbeFile(path);
    EXPECT_TRUE(whole.Aborting()) << name;
    EXPECT_TRUE(header.Aborting()) << name;
    EXPECT_EQ(header.LastError(), whole.LastError()) << name;
  }
}

}  // namespace
}  // namespace pictaro
