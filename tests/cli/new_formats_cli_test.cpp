// HEIC, AVIF and JPEG XL from the command line: a folder of them converts to
// AVIF, other files are named as skipped, info names the formats, and
// "Same as Original" keeps what it can write.
#include <gtest/gtest.h>

#include <filesystem>

#include "imaging/formats/heif.h"
#include "imaging/image_component.h"
#include "support/image_fixtures.h"
#include "support/test_env.h"

namespace pictaro {
namespace {

using namespace test;

RunResult Pictaro(std::vector<std::string> args, std::vector<std::string> env = {}) {
  args.insert(args.begin(), PictaroBinary());
  return RunProgram(args, "", env);
}

// A folder with a HEIC, an AVIF and a JPEG XL picture of 90x60, and a text file.
void MakeFolder(const TempDir& tmp) {
  std::filesystem::create_directories(tmp / "in");
  SaveImage(GradientImage(90, 60, 2), tmp / "src.png");
  ASSERT_EQ(RunProgram({"/usr/bin/heif-enc", tmp / "src.png", "-o", tmp / "in/a.heic"}).ExitCode, 0);
  ASSERT_EQ(RunProgram({"/usr/bin/heif-enc", "-A", tmp / "src.png", "-o", tmp / "in/b.avif"}).ExitCode, 0);
  ASSERT_EQ(RunProgram({"/usr/bin/cjxl", tmp / "src.png", tmp / "in/c.jxl"}).ExitCode, 0);
  WriteFile(tmp / "in/notes.txt", "not a picture\n");
}

#define SKIP_WITHOUT_ENCODERS()                      \
  do {                                               \
    PICTARO_SKIP_WITHOUT_TOOL("/usr/bin/heif-enc");  \
    PICTARO_SKIP_WITHOUT_TOOL("/usr/bin/cjxl");      \
    if (!CanWriteAvif()) GTEST_SKIP() << "no AV1 encoder"; \
  } while (0)

TEST(NewFormatsCli, AFolderConvertsToAvifAndOtherFilesAreNamedAsSkipped) {
  SKIP_WITHOUT_ENCODERS();
  TempDir tmp;
  MakeFolder(tmp);
  RunResult r = Pictaro({"convert", "--preset", "custom", "--set", "ImgFormat=8", "--set", "ImgResize=5",
                         "--set", "OutRename=0", "--set", "AvifQuality=70", "--out", tmp / "out", tmp / "in"},
                        {"PICTARO_CONFIG_DIR=" + (tmp / "cfg")});
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  EXPECT_NE(r.Err.find("notes.txt: skipped: not a picture this program reads"), std::string::npos) << r.Err;
  for (const char* name : {"a.avif", "b.avif", "c.avif"}) {
    TImageComponent c;
    c.LoadFromFile(tmp / ("out/" + std::string(name)));
    ASSERT_FALSE(c.Aborting()) << name << ": " << c.LastError();
    EXPECT_EQ(c.Bitmap().Width(), 90) << name;
    EXPECT_EQ(c.Bitmap().Height(), 60) << name;
  }
  r = Pictaro({"info", tmp / "in/a.heic", tmp / "in/b.avif", tmp / "in/c.jxl", tmp / "out/a.avif"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  for (const char* line : {"format=HEIF\n", "format=AVIF\n", "format=JPEG XL\n"})
    EXPECT_NE(r.Out.find(line), std::string::npos) << line << r.Out;
}

// "Same as Original": a copied file keeps its format; a converted HEIC stays
// HEIC, and a converted JPEG XL (which the program does not write) becomes
// JPEG rather than a file whose name and content disagree.
TEST(NewFormatsCli, SameAsOriginalKeepsWhatItCanWrite) {
  SKIP_WITHOUT_ENCODERS();
  TempDir tmp;
  MakeFolder(tmp);
  const std::vector<std::string> env{"PICTARO_CONFIG_DIR=" + (tmp / "cfg")};
  RunResult r = Pictaro({"convert", "--preset", "custom", "--set", "ImgFormat=6", "--set", "ImgResize=5",
                         "--set", "ImgColors=0", "--set", "UseTextWatermark=0", "--set", "UseImageWatermark=0",
                         "--set", "OutRename=0", "--out", tmp / "copy", tmp / "in"},
                        env);
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(ReadFile(tmp / "copy/c.jxl"), ReadFile(tmp / "in/c.jxl"));
  EXPECT_EQ(ReadFile(tmp / "copy/a.heic"), ReadFile(tmp / "in/a.heic"));

  r = Pictaro({"convert", "--preset", "custom", "--set", "ImgFormat=6", "--set", "ImgResize=4", "--set",
               "ImgWidth=45", "--set", "ImgHeight=30", "--set", "OutRename=0", "--out", tmp / "small", tmp / "in"},
              env);
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  for (const char* name : {"a.heic", "b.avif", "c.jpg"}) {
    TImageComponent c;
    c.LoadFromFile(tmp / ("small/" + std::string(name)));
    ASSERT_FALSE(c.Aborting()) << name << ": " << c.LastError();
    EXPECT_LE(c.Bitmap().Width(), 45) << name;
  }
  EXPECT_FALSE(FileExists(tmp / "small/c.jxl"));
}

}  // namespace
}  // namespace pictaro
