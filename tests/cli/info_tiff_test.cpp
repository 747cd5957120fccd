// pictaro info on TIFF files: the fields the TIFF reader records.
#include <gtest/gtest.h>

#include "support/test_env.h"

namespace pictaro {
namespace {

TEST(InfoTiff, PrintsTheTiffRecord) {
  PICTARO_SKIP_WITHOUT_CORPUS();
  const std::string path = test::CorpusDir() + "/tiff/metadata_cm_position_pages.tif";
  test::RunResult r = test::RunProgram({test::PictaroBinary(), "info", path});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  // The record's lines are compared exactly and in order, so adding, dropping or reordering any
  // field fails this test. Here DpiX (299) and DpiY (150) differ, which catches a reader that
  // swaps them or uses one value for both. TiffXPos is 3 while TiffYPos is 0.
  EXPECT_EQ(r.Out,
            "file=" + path + "\nformat=TIFF\nwidth=160\nheight=128\nBitsPerSample=8\nSamplesPerPixel=3\n"
            "DpiX=299\nDpiY=150\nTiffCompression=5\nTiffPhotometric=2\nTiffPlanarConfig=1\nTiffImageIndex=0\n"
            "TiffImageCount=1\nTiffXPos=3\nTiffYPos=0\nTiffOrientation=1\nTiffDocumentName=Test document\n"
            "TiffImageDescription=Test description\nTiffPageName=Page one\nTiffPageNumber=2\nTiffPageCount=5\n");
}

TEST(InfoTiff, MultipageAndFaxFields) {
  PICTARO_SKIP_WITHOUT_CORPUS();
  // Both files go to one `info` run, so both records share a single stdout in argument order.
  test::RunResult r = test::RunProgram({test::PictaroBinary(), "info", test::CorpusDir() + "/tiff/multipage_3.tif",
                                        test::CorpusDir() + "/tiff/fax_g3_2d.tif"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_NE(r.Out.find("TiffImageCount=3\n"), std::string::npos) << r.Out;
  // Group 3 two-dimensional is record code 3, white is zero 0, one bit.
  auto fax = r.Out.substr(r.Out.find("fax_g3_2d.tif"));
  EXPECT_NE(fax.find("BitsPerSample=1\nSamplesPerPixel=1\n"), std::string::npos) << fax;
  EXPECT_NE(fax.find("TiffCompression=3\nTiffPhotometric=0\n"), std::string::npos) << fax;
}

TEST(InfoTiff, BrokenTiffNamesFileAndReason) {
  PICTARO_SKIP_WITHOUT_CORPUS();
  const std::string path = test::CorpusDir() + "/broken/tiff_bits_8_8_4.tif";
  test::RunResult r = test::RunProgram({test::PictaroBinary(), "info", path});
  EXPECT_EQ(r.ExitCode, 1);
  // On a file it cannot read, `info` exits with 1. Its message gives the command, the path and the
  // reason, which lists the depth of each sample.
  EXPECT_EQ(r.Err, "pictaro info: " + path + ": the TIFF image has different bit depths per sample (8, 8, 4)\n");
}

}  // namespace
}  // namespace pictaro
