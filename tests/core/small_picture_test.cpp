// Small copies of pictures for previews and thumbnails: the size that fits
// the box, the picture's own size and format, upright by the camera's
// orientation, JPEGs read at a reduced scale, and bad files as a reason.
#include <gtest/gtest.h>

#include "core/selected/small_picture.h"
#include "support/test_env.h"

namespace pictaro {
namespace {

using namespace test;

struct SmallCase {
  const char* File;  // in the corpus
  int Box;
  int Width, Height;          // of the small copy
  int FullWidth, FullHeight;  // as the picture is seen
  const char* Format;
};

class SmallPicture : public ::testing::TestWithParam<SmallCase> {};

TEST_P(SmallPicture, FitsTheBoxAndTellsTheWholePicture) {
  PICTARO_SKIP_WITHOUT_CORPUS();
  const SmallCase& c = GetParam();
  TImageComponent image;
  TSmallPictureInfo info;
  ASSERT_EQ(LoadSmallPicture(CorpusDir() + "/" + c.File, c.Box, image, info), "");
  EXPECT_EQ(image.Bitmap().Width(), c.Width);
  EXPECT_EQ(image.Bitmap().Height(), c.Height);
  EXPECT_EQ(info.FullWidth, c.FullWidth);
  EXPECT_EQ(info.FullHeight, c.FullHeight);
  EXPECT_EQ(info.Format, c.Format);
}

INSTANTIATE_TEST_SUITE_P(
    Corpus, SmallPicture,
    ::testing::Values(SmallCase{"photos/Bridge_by_Sander_Klootwijk.jpg", 200, 200, 113, 4352, 2448, "JPEG"},
                      SmallCase{"photos/Dragonfly_by_Bolly.jpg", 96, 96, 72, 4224, 3168, "JPEG"},
                      // Orientation 6: stored 200 x 150, seen 150 x 200.
                      SmallCase{"jpeg/exif_no_jfif_orient6.jpg", 100, 75, 100, 150, 200, "JPEG"},
                      // Smaller than the box: kept at its size.
                      SmallCase{"bmp/24bit_width5.bmp", 200, 5, 7, 5, 7, "BMP"},
                      SmallCase{"bmp/24bit.bmp", 100, 100, 75, 200, 150, "BMP"}));

TEST(SmallPictureRead, ReadsALargeJpegAtAnEighth) {
  PICTARO_SKIP_WITHOUT_CORPUS();
  TImageComponent image;
  TSmallPictureInfo info;
  ASSERT_EQ(LoadSmallPicture(CorpusDir() + "/photos/Bridge_by_Sander_Klootwijk.jpg", 200, image, info), "");
  // 4352 / 8 = 544 still covers 200: the decoder never made the full picture.
  EXPECT_EQ(image.FormatParams().JpegScaleUsed, 8);
  // A box the eighth no longer covers takes the quarter.
  ASSERT_EQ(LoadSmallPicture(CorpusDir() + "/photos/Bridge_by_Sander_Klootwijk.jpg", 1000, image, info), "");
  EXPECT_EQ(image.FormatParams().JpegScaleUsed, 4);
  EXPECT_EQ(image.Bitmap().Width(), 1000);
}

TEST(SmallPictureRead, BadFilesGiveAReasonAndNoPicture) {
  PICTARO_SKIP_WITHOUT_CORPUS();
  TempDir tmp;
  WriteFile(tmp / "empty.jpg", "");
  for (const std::string& path :
       {CorpusDir() + "/broken/bmp_100000x100000.bmp", CorpusDir() + "/broken/bmp_truncated.bmp",
        std::string(tmp / "empty.jpg"), std::string(tmp / "missing.png"), std::string(tmp / "notes.txt")}) {
    TImageComponent image;
    TSmallPictureInfo info;
    EXPECT_NE(LoadSmallPicture(path, 200, image, info), "") << path;
    EXPECT_TRUE(image.Bitmap().Empty()) << path;
  }
}

}  // namespace
}  // namespace pictaro
