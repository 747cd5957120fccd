// Reading back the quality a JPEG was written with from its tables.
#include <gtest/gtest.h>

#include "imaging/formats/jpeg_quality.h"
#include "support/image_fixtures.h"
#include "support/test_env.h"

namespace pictaro {
namespace {

using namespace test;

// A view over the string's bytes without copying, so the string must outlive it. Here the
// temporaries last until the end of the enclosing call.
std::span<const std::uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

TEST(JpegQuality, OurOwnFilesTellTheQualityTheyWereWrittenWith) {
  TempDir tmp;
  // Qualities from 1 to 97, including 50, where the standard table scaling switches formula; each
  // must come back exactly.
  for (int q : {1, 12, 49, 50, 75, 90, 97}) {
    SaveImage(GradientImage(40, 30), tmp / "q.jpg", q);
    EXPECT_EQ(JpegQualityOfFile(Bytes(ReadFile(tmp / "q.jpg"))), q) << q;
  }
}

TEST(JpegQuality, ImageMagicksFilesTellTheirQualityToo) {
  PICTARO_SKIP_WITHOUT_TOOL("/usr/bin/convert");
  TempDir tmp;
  for (int q : {63, 85}) {
    auto r = RunProgram({"/usr/bin/convert", "-size", "32x24", "gradient:red-blue", "-quality", std::to_string(q),
                         tmp / "im.jpg"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(JpegQualityOfFile(Bytes(ReadFile(tmp / "im.jpg"))), q) << q;
  }
}

TEST(JpegQuality, ForeignTablesAndDamagedFilesTellNothing) {
  TempDir tmp;
  SaveImage(GradientImage(40, 30), tmp / "q.jpg", 80);
  const std::string good = ReadFile(tmp / "q.jpg");
  const std::size_t dqt = good.find("\xFF\xDB");
  ASSERT_NE(dqt, std::string::npos);

  std::string custom = good;
  // The 64 table entries start 5 bytes after the marker (2 marker bytes, 2 length bytes, 1
  // precision-and-id byte). Entry 10 is raised by one, so the table matches no scaled standard
  // table.
  custom[dqt + 5 + 10] = static_cast<char>(custom[dqt + 5 + 10] + 1);  // one entry of the luminance table
  EXPECT_FALSE(JpegQualityOfFile(Bytes(custom)));

  std::string wildLength = good;
  // 0x7F as the length's high byte claims at least 32512 bytes.
  wildLength[dqt + 2] = '\x7F';  // the segment runs past the end of the file
  EXPECT_FALSE(JpegQualityOfFile(Bytes(wildLength)));

  // Every prefix up to 40 bytes past the quantisation marker, which ends inside the table, gives
  // nothing.
  for (std::size_t cut = 0; cut < dqt + 40; ++cut) EXPECT_FALSE(JpegQualityOfFile(Bytes(good.substr(0, cut)))) << cut;
  EXPECT_FALSE(JpegQualityOfFile(Bytes(std::string("\x89PNG\r\n\x1a\n0000"))));
}

}  // namespace
}  // namespace pictaro
