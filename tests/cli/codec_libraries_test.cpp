// libheif and libjxl are loaded when a picture first needs them, not at
// every start: `pictaro` does not link them, a command on other pictures
// runs where they cannot be loaded, and a HEIF, AVIF or JPEG XL picture then
// fails with the reason instead of the whole program failing to start.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/image_fixtures.h"
#include "support/test_env.h"

namespace pictaro {
namespace {

using test::TempDir;

TEST(CodecLibraries, HeifAndJxlAreNotLinked) {
  PICTARO_SKIP_WITHOUT_TOOL("/usr/bin/readelf");
  const test::RunResult needed = test::RunProgram({"/usr/bin/readelf", "-d", test::PictaroBinary()});
  ASSERT_EQ(needed.ExitCode, 0) << needed.Err;
  EXPECT_NE(needed.Out.find("libjpeg"), std::string::npos);
  EXPECT_EQ(needed.Out.find("libheif"), std::string::npos) << needed.Out;
  EXPECT_EQ(needed.Out.find("libjxl"), std::string::npos) << needed.Out;
}

// A folder first in the library path holds broken copies of both libraries.
TEST(CodecLibraries, WithoutThemOtherPicturesConvertAndTheirsFailWithTheReason) {
  TempDir dir;
  std::filesystem::create_directories(dir / "lib");
  test::WriteFile(dir / "lib/libheif.so.1", "not a library");
  test::WriteFile(dir / "lib/libjxl.so.0.7", "not a library");
  const std::vector<std::string> env = {"LD_LIBRARY_PATH=" + (dir / "lib"), "PICTARO_CONFIG_DIR=" + (dir / "cfg")};
  test::SaveImage(test::GradientImage(40, 30, 3), dir / "a.jpg");
  test::RunResult r = test::RunProgram({test::PictaroBinary(), "image", dir / "a.jpg", "-o", dir / "a.png"}, "", env);
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_TRUE(std::filesystem::exists(dir / "a.png"));
  // An AVIF file type box, and a JPEG XL code stream start: enough to reach the library.
  test::WriteFile(dir / "b.avif", std::string("\0\0\0\x18" "ftypavif\0\0\0\0avifmif1", 24));
  test::WriteFile(dir / "c.jxl", std::string("\xFF\x0A\x00\x00", 4));
  const struct {
    std::string In, Out, Reason;
  } cases[] = {{"b.avif", "b.png", "HEIF and AVIF support is not available"},
               {"c.jxl", "c.png", "JPEG XL support is not available"},
               {"a.jpg", "a.avif", "HEIF and AVIF support is not available"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.In + " -> " + c.Out);
    r = test::RunProgram({test::PictaroBinary(), "image", dir / c.In, "-o", dir / c.Out}, "", env);
    EXPECT_EQ(r.ExitCode, 1) << r.Err;
    EXPECT_NE(r.Err.find(c.Reason), std::string::npos) << r.Err;
    EXPECT_FALSE(std::filesystem::exists(dir / c.Out));
  }
}

}  // namespace
}  // namespace pictaro
