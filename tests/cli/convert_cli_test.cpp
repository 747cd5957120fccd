/*
 * Runs the pictaro binary's convert command end to end on pictures made in a temporary home, then
 * checks the files written, stdout and stderr. The ConvertCli fixture gives each test its own
 * TempDir and a Pictaro helper that runs the program in it. Inputs come from the fixture helpers
 * or the corpus. Where installed, exiftool and ImageMagick's convert write and read the Exif and
 * ICC data. Exit codes follow one scheme: 0 on success, 1 when a file or the run fails, 2 for a
 * usage error and 130 after an interrupt.
 */
#include <filesystem>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "support/image_fixtures.h"
#include "support/test_env.h"

namespace pictaro {
namespace {

namespace fs = std::filesystem;
using test::RunProgram;
using test::RunResult;
using test::TempDir;

// Every Pictaro call passes the same home, so a setting stored by --save or preset set is read by
// later calls of the same test.
struct ConvertCli : ::testing::Test {
  TempDir home;
  RunResult Pictaro(std::vector<std::string> args) { return test::RunPictaroIn(home, std::move(args)); }
};

// Copies up to four corpus JPEGs and converts the folder with the website preset. It then adds an
// unreadable file and converts again into a second folder.
TEST_F(ConvertCli, WebsitePresetOverTheCorpusPhotos) {
  PICTARO_SKIP_WITHOUT_CORPUS();
  fs::create_directories(home / "photos");
  int count = 0;
  for (auto& e : fs::directory_iterator(test::CorpusDir() + "/photos"))
    if (e.path().extension() == ".jpg" && count < 4) {
      fs::copy_file(e.path(), home / ("photos/" + e.path().filename().string()));
      ++count;
    }
  RunResult r = Pictaro({"convert", "--preset", "website", "--out", home / "web", home / "photos"});
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  // Outputs are numbered filename_01, filename_02 and so on. Building the name as "filename_0"
  // plus i works only while count is at most 9, which the limit of four keeps.
  for (int i = 1; i <= count; ++i) {
    TImageComponent c;
    test::LoadImage(c, home / ("web/filename_0" + std::to_string(i) + ".jpg"));
    ASSERT_FALSE(c.Aborting()) << i;
    // The edge that binds is the box's own, the other fits inside it.
    EXPECT_TRUE(c.Bitmap().Width() == 450 || c.Bitmap().Height() == 338)
        << i << ": " << c.Bitmap().Width() << "x" << c.Bitmap().Height();
    EXPECT_LE(c.Bitmap().Width(), 450);
    EXPECT_LE(c.Bitmap().Height(), 338);
  }
  // A broken file: named on stderr with the reason, the others still done, exit 1.
  test::WriteFile(home / "photos/zz_broken.jpg", "not a jpeg at all");
  // A fresh output folder keeps the first run's files from counting. The broken file makes the
  // exit code 1, and stderr carries its name and the decoder's reason.
  r = Pictaro({"convert", "--preset", "website", "--out", home / "web2", home / "photos"});
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_NE(r.Err.find("zz_broken.jpg"), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find("not a JPEG file"), std::string::npos) << r.Err;
  // The output numbered count exists, so the failure did not stop the good photos.
  EXPECT_TRUE(test::FileExists(home / ("web2/filename_0" + std::to_string(count) + ".jpg")));
}

TEST_F(ConvertCli, JsonDryRunAndUsage) {
  test::SaveImage(test::GradientImage(40, 30), home / "a.png");
  // A dry run prints one "source -> target: convert" line per file and does not even create the
  // output folder.
  RunResult r = Pictaro({"convert", "--dry-run", "--out", home / "o", home / "a.png"});
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_NE(r.Out.find(home / "a.png -> " + (home / "o/filename_01.jpg") + ": convert"), std::string::npos) << r.Out;
  EXPECT_FALSE(test::FileExists(home / "o"));
  // ImgFormat=4 makes the target a .png. The missing second input sets the exit code to 1, while
  // a.png is still converted and reported as one JSON object with source, target and result.
  r = Pictaro({"convert", "--json", "--jobs", "2", "--set", "ImgFormat=4", "--out", home / "o", home / "a.png",
               home / "missing.png"});
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_NE(r.Out.find("{\"source\":\"" + (home / "a.png") + "\",\"target\":\"" + (home / "o/filename_01.png") +
                       "\",\"result\":\"converted\"}"),
            std::string::npos)
      << r.Out;
  EXPECT_NE(r.Err.find("missing.png"), std::string::npos);
  // Each of these is a usage error: no input, zero jobs, an unknown preset. The input x does not
  // exist, yet the code is 2 rather than 1, so the arguments are judged before any file is read.
  EXPECT_EQ(Pictaro({"convert"}).ExitCode, 2);
  EXPECT_EQ(Pictaro({"convert", "--jobs", "0", "x"}).ExitCode, 2);
  EXPECT_EQ(Pictaro({"convert", "--preset", "nope", "x"}).ExitCode, 2);
  r = Pictaro({"convert", "--help"});
  EXPECT_NE(r.Out.find("Example"), std::string::npos);
}

TEST_F(ConvertCli, FastIsFastResizeForThisRunOnly) {
  PICTARO_SKIP_WITHOUT_CORPUS();
  fs::create_directories(home / "photos");
  fs::copy_file(test::CorpusDir() + "/photos/Kleiber_by_Lukas_Baubkus.jpg", home / "photos/k.jpg");
  // Runs convert with the website preset into home/out, with the extra options before the input
  // folder, and returns the bytes of filename_01.jpg.
  const auto convert = [&](const std::string& out, std::vector<std::string> options) {
    std::vector<std::string> args{"convert", "--preset", "website", "--out", home / out};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(home / "photos");
    RunResult r = Pictaro(args);
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    return test::ReadFile(home / (out + "/filename_01.jpg"));
  };
  const std::string fast = convert("fast", {"--fast", "--save"});
  ASSERT_FALSE(fast.empty());
  EXPECT_EQ(convert("set", {"--set", "FastResize=1"}), fast);
  // The photo is large enough for a reduced decode, so the default differs,
  // and --save did not store the option.
  EXPECT_NE(convert("full", {}), fast);
}

// A phone photo: stored 600 x 400 with Exif orientation 6 ("turn 90 degrees
// clockwise to view"), a camera model and a GPS position, written by exiftool.
// Its quadrants are red, green (top), blue, yellow (bottom).
const TRGB kRed = MakeRGB(220, 30, 30), kGreen = MakeRGB(30, 200, 30), kBlue = MakeRGB(30, 30, 220),
           kYellow = MakeRGB(230, 220, 30);

// Draws the quadrant picture, lets exiftool add the model, orientation and GPS tags, and returns
// path so the call can stand inline.
std::string PhonePhoto(const std::string& path) {
  TWorkBitmap b;
  b.Allocate(600, 400, pf24Bit);
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 600; ++x) b.SetPixel(x, y, y < 200 ? (x < 300 ? kRed : kGreen) : (x < 300 ? kBlue : kYellow));
  test::SaveImage(b, path);
  RunResult r = RunProgram({"/usr/bin/exiftool", "-q", "-overwrite_original", "-Model=PocketCam 7", "-Orientation#=6",
                            "-GPSLatitude=48.8584", "-GPSLatitudeRef=N", "-GPSLongitude=2.2945",
                            "-GPSLongitudeRef=E", path});
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  return path;
}

// Allows 48 per channel so that JPEG, GIF palette and resampling shifts still match. For example,
// kRed against 200,50,40 passes, while kRed against kYellow fails on green by 190.
bool Near(TRGB a, TRGB b) { return std::abs(a.r - b.r) <= 48 && std::abs(a.g - b.g) <= 48 && std::abs(a.b - b.b) <= 48; }

// The colours at the centres of the four quadrants: top left, top right,
// bottom right, bottom left.
std::vector<TRGB> Quadrants(const TWorkBitmap& b) {
  // Integer division picks the sample points. For the 225 by 338 upright result they are (56,84),
  // (168,84), (168,253) and (56,253).
  const int w = b.Width(), h = b.Height();
  return {b.PixelAt(w / 4, h / 4), b.PixelAt(3 * w / 4, h / 4), b.PixelAt(3 * w / 4, 3 * h / 4),
          b.PixelAt(w / 4, 3 * h / 4)};
}

// The ASSERT returns only from this helper. A failed load skips this file's remaining checks, and
// the calling test goes on.
void ExpectQuadrants(const std::string& path, int w, int h, const std::vector<TRGB>& expected) {
  SCOPED_TRACE(path);
  TImageComponent c;
  test::LoadImage(c, path);
  ASSERT_FALSE(c.Aborting()) << c.LastError();
  EXPECT_EQ(c.Bitmap().Width(), w);
  EXPECT_EQ(c.Bitmap().Height(), h);
  const std::vector<TRGB> got = Quadrants(c.Bitmap());
  for (std::size_t i = 0; i < 4; ++i)
    EXPECT_TRUE(Near(got[i], expected[i])) << "quadrant " << i << ": " << int(got[i].r) << "," << int(got[i].g)
                                           << "," << int(got[i].b);
}

// exiftool's verbose listing of the Exif block: every tag and every pointer
// to a sub-directory (a GPS block shows as "GPSInfo (SubDirectory)").
std::string ExifDump(const std::string& path) {
  RunResult r = RunProgram({"/usr/bin/exiftool", "-v", "-n", path});
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  return r.Out;
}

std::string ExifTag(const std::string& path, const std::string& tag) {
  // -s3 prints the bare value and -n the number, so Orientation comes back as "6\n" with its line
  // break. A prefix such as IFD0: limits the lookup to that directory.
  RunResult r = RunProgram({"/usr/bin/exiftool", "-s3", "-n", "-" + tag, path});
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  return r.Out;
}

TEST_F(ConvertCli, PhonePhotosComeOutUprightWithTheWebsitePreset) {
  PICTARO_SKIP_WITHOUT_TOOL("/usr/bin/exiftool");
  const std::string phone = PhonePhoto(home / "phone.jpg");
  // Confirms that exiftool wrote the GPS block, so the GPS check below tests the program and not
  // the fixture.
  ASSERT_NE(ExifDump(phone).find("GPSInfo"), std::string::npos);
  // Turned clockwise: the stored left edge (red over blue) becomes the top.
  const std::vector<TRGB> upright{kBlue, kRed, kGreen, kYellow};
  const struct {
    const char* Format;
    const char* Ext;
  } formats[] = {{"1", "jpg"}, {"4", "png"}, {"2", "gif"}};
  for (const auto& f : formats) {
    const std::string out = home / (std::string("up_") + f.Ext);
    RunResult r = Pictaro({"convert", "--preset", "website", "--set", std::string("ImgFormat=") + f.Format, "--out",
                           out, phone});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    // Turned, the picture is 400 wide and 600 high. The height binds at 338, so the width is 400
    // times 338 over 600, which is 225.3, stored as 225.
    ExpectQuadrants(out + "/filename_01." + f.Ext, 225, 338, upright);
  }
  // The kept Exif block says the pixels are upright now; the rest stays.
  EXPECT_EQ(ExifTag(home / "up_jpg/filename_01.jpg", "IFD0:Orientation"), "1\n");
  // 48.8584 reads 48 degrees 51 minutes 30.24 seconds: 0.8584 times 60 is 51.504, and 0.504 times
  // 60 is 30.24.
  EXPECT_NE(ExifDump(home / "up_jpg/filename_01.jpg").find("GPSLatitude = 48 51 30.24"), std::string::npos);

  // With auto rotation off, the stored 600 by 400 layout stays. The width binds at 450 and the
  // height is 400 times 450 over 600, which is 300. The quadrants stay as stored, and Orientation
  // still says 6.
  RunResult r = Pictaro({"convert", "--preset", "website", "--set", "ImgAutoRotate=0", "--out", home / "stored", phone});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  ExpectQuadrants(home / "stored/filename_01.jpg", 450, 300, {kRed, kGreen, kYellow, kBlue});
  EXPECT_EQ(ExifTag(home / "stored/filename_01.jpg", "IFD0:Orientation"), "6\n");
}

TEST_F(ConvertCli, KeepAllButGpsDropsThePositionAndKeepsTheCamera) {
  PICTARO_SKIP_WITHOUT_TOOL("/usr/bin/exiftool");
  const std::string phone = PhonePhoto(home / "phone.jpg");
  RunResult r = Pictaro({"convert", "--preset", "website", "--set", "KeepMetadata=2", "--out", home / "web", phone});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  const std::string dump = ExifDump(home / "web/filename_01.jpg");
  // Both the IFD0 pointer to the GPS block and the GPS directory itself must be gone, while Model
  // shows the rest of IFD0 survived.
  EXPECT_EQ(dump.find("GPSInfo"), std::string::npos) << "no pointer to a GPS block\n" << dump;
  EXPECT_EQ(dump.find("GPS directory"), std::string::npos) << "no GPS block\n" << dump;
  EXPECT_EQ(ExifTag(home / "web/filename_01.jpg", "IFD0:Model"), "PocketCam 7\n");
}

TEST_F(ConvertCli, FilterChoosesTheResamplingForThisRunOnly) {
  test::SaveImage(test::GradientImage(900, 600, 3), home / "a.png");  // larger than the 450x338 box
  // Converts a.png with the website preset to PNG, which is lossless, into home/out, and returns
  // the output's bytes.
  const auto convert = [&](const std::string& out, std::vector<std::string> options) {
    std::vector<std::string> args{"convert", "--preset", "website", "--set", "ImgFormat=4", "--out", home / out};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(home / "a.png");
    RunResult r = Pictaro(args);
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    return test::ReadFile(home / (out + "/filename_01.png"));
  };
  const std::string bell = convert("bell", {});
  const std::string lanczos = convert("lanczos", {"--filter", "lanczos3", "--save"});
  const std::string mitchell = convert("mitchell", {"--filter", "Mitchell"});
  ASSERT_FALSE(bell.empty());
  EXPECT_TRUE(lanczos != bell);
  EXPECT_TRUE(mitchell != bell);
  EXPECT_TRUE(mitchell != lanczos);
  // Identical bytes pair the names with settings: bell is the preset's own choice, lanczos3 is
  // ImgFilter 1, and mitchell, accepted as "Mitchell" too, is ImgFilter 2.
  EXPECT_TRUE(convert("bell2", {"--filter", "bell"}) == bell);
  EXPECT_TRUE(convert("set1", {"--set", "ImgFilter=1"}) == lanczos);
  EXPECT_TRUE(convert("set2", {"--set", "ImgFilter=2"}) == mitchell);
  // --save stored the preset, not the one-run choice.
  EXPECT_TRUE(convert("after", {}) == bell);
  // cubic is not a filter name, so the run stops with 2. The --save and --set on the same line
  // must store nothing, as the preset check below confirms.
  RunResult r = Pictaro({"convert", "--filter", "cubic", "--save", "--set", "ImgQuality=5", home / "a.png"});
  EXPECT_EQ(r.ExitCode, 2);
  EXPECT_NE(r.Err.find("--filter takes bell, lanczos3 or mitchell"), std::string::npos) << r.Err;
  EXPECT_EQ(Pictaro({"preset", "show", "website"}).Out.find("ImgQuality=5\n"), std::string::npos)
      << "a usage error stores nothing";
  EXPECT_NE(Pictaro({"convert", "--help"}).Out.find("--filter NAME"), std::string::npos);
}

// Three pictures of their own sizes in one folder, named so that renaming
// in place gives each one the name of the next.
std::vector<std::string> ChainedNames(const std::string& folder) {
  fs::create_directories(folder);
  std::vector<std::string> files;
  int w = 60;
  for (const char* name : {"a.jpg", "filename_01.jpg", "filename_02.jpg"}) {
    files.push_back(folder + "/" + name);
    test::SaveImage(test::GradientImage(w, w / 2), files.back());
    w -= 10;
  }
  return files;
}

TEST_F(ConvertCli, RenamingInPlaceNeverWritesOverAnotherPictureOfTheRun) {
  for (const std::string jobs : {"1", "2"})
    for (const std::string overwrite : {"1", "2"}) {
      SCOPED_TRACE("jobs " + jobs + ", overwrite " + overwrite);
      const std::string dir = home / ("pics" + jobs + overwrite);
      const std::vector<std::string> files = ChainedNames(dir);
      const std::string second = test::ReadFile(files[1]), third = test::ReadFile(files[2]);
      RunResult r = Pictaro({"convert", "--preset", "custom", "--set", "OutFolderSame=1", "--set", "OutRename=1",
                             "--set", "ImgFormat=1", "--set", "OutOverwrite=" + overwrite, "--jobs", jobs, dir});
      EXPECT_EQ(r.ExitCode, 1) << r.Err;
      EXPECT_NE(r.Err.find(files[0] + ": would replace filename_01.jpg, another picture of this batch"),
                std::string::npos)
          << r.Err;
      EXPECT_NE(r.Err.find("Finished with 2 errors"), std::string::npos) << r.Err;
      EXPECT_EQ(test::ReadFile(files[1]), second);
      EXPECT_EQ(test::ReadFile(files[2]), third);
      TImageComponent c;
      test::LoadImage(c, files[0]);
      EXPECT_EQ(c.Bitmap().Width(), 60) << "a.jpg is still itself";
      test::LoadImage(c, dir + "/filename_03.jpg");
      EXPECT_EQ(c.Bitmap().Width(), 40) << "made from filename_02.jpg";
    }
}

// A template naming a parent, a subfolder, the folder itself or its parent is refused both on the
// convert line and in preset set, each time naming OutFileName.
TEST_F(ConvertCli, ARenamingTemplateNeverLeavesTheOutputFolder) {
  test::SaveImage(test::GradientImage(40, 30), home / "a.png");
  for (const std::string bad : {"../escaped", "sub/x", ".", ".."}) {
    SCOPED_TRACE(bad);
    RunResult r = Pictaro({"convert", "--set", "OutFileName=" + bad, "--out", home / "o/p", home / "a.png"});
    EXPECT_EQ(r.ExitCode, 2) << r.Err;
    EXPECT_NE(r.Err.find("OutFileName"), std::string::npos) << r.Err;
    r = Pictaro({"preset", "set", "custom", "OutFileName=" + bad});
    EXPECT_EQ(r.ExitCode, 2) << r.Err;
    EXPECT_NE(r.Err.find("OutFileName"), std::string::npos) << r.Err;
  }
  // Nothing was created, so the template is checked before the output folder is made.
  EXPECT_FALSE(fs::exists(home / "o"));
  EXPECT_EQ(Pictaro({"preset", "show", "custom"}).Out.find("OutFileName=."), std::string::npos);
  // A hand-edited settings file: the run stops before it writes anything.
  ASSERT_EQ(Pictaro({"preset", "set", "custom", "OutFileName=holiday", "OutRename=1"}).ExitCode, 0);
  const std::string ini = home / "cfg/KSPictaro.ini";
  std::string text = test::ReadFile(ini);
  ASSERT_NE(text.find("OutFileName=holiday"), std::string::npos) << text;
  // 19 is the length of "OutFileName=holiday": 12 for the key with its equals sign and 7 for the
  // value.
  text.replace(text.find("OutFileName=holiday"), 19, "OutFileName=../escaped");
  test::WriteFile(ini, text);
  // A bad stored value gives 1, not 2, since the command line itself is well formed. No output
  // folder appears.
  RunResult r = Pictaro({"convert", "--preset", "custom", "--out", home / "o/p", home / "a.png"});
  EXPECT_EQ(r.ExitCode, 1) << r.Err;
  EXPECT_NE(r.Err.find("OutFileName: the renaming template \"../escaped\""), std::string::npos) << r.Err;
  EXPECT_FALSE(fs::exists(home / "o"));
}

// A missing and an undecodable watermark file both stop the run with 1 and the file's name, before
// any output folder is made.
TEST_F(ConvertCli, AWatermarkPictureThatCannotBeDrawnStopsTheRun) {
  test::SaveImage(test::GradientImage(40, 30), home / "a.png");
  test::WriteFile(home / "garbage.png", "not a picture");
  for (const std::string& mark : {home / "gone.png", home / "garbage.png"}) {
    SCOPED_TRACE(mark);
    RunResult r = Pictaro({"convert", "--set", "UseImageWatermark=1", "--set", "WatermarkImage=" + mark, "--out",
                           home / "o", home / "a.png"});
    EXPECT_EQ(r.ExitCode, 1) << r.Err;
    EXPECT_NE(r.Err.find(mark), std::string::npos) << r.Err;
    EXPECT_FALSE(fs::exists(home / "o"));
  }
}

TEST_F(ConvertCli, ClosingLineOutputFolderReasonAndMissingFiles) {
  test::SaveImage(test::GradientImage(40, 30), home / "a.png");
  // A missing file counts among the errors; one error is "1 error".
  RunResult r = Pictaro({"convert", "--out", home / "o", home / "missing.png", home / "a.png"});
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_NE(r.Err.find("missing.png: No such file or directory"), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find("Finished with 1 error\n"), std::string::npos) << r.Err;
  // The missing file still takes number 01, so a.png, the second input, becomes filename_02.jpg.
  EXPECT_TRUE(test::FileExists(home / "o/filename_02.jpg"));
  r = Pictaro({"convert", "--out", home / "o2", home / "missing.png", home / "gone.png"});
  EXPECT_NE(r.Err.find("Finished with 2 errors\n"), std::string::npos) << r.Err;
  // An output folder that cannot be made: the system's reason is named.
  test::WriteFile(home / "file.txt", "x");
  // A regular file cannot hold a subfolder, so making the folder fails and the system's message
  // follows the path.
  r = Pictaro({"convert", "--out", home / "file.txt/sub", home / "a.png"});
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_NE(r.Err.find(home / "file.txt/sub: Not a directory"), std::string::npos) << r.Err;
}

TEST_F(ConvertCli, CtrlCFinishesTheFileInHandAndExits130) {
  fs::create_directories(home / "many");
  const int count = 24;
  for (int i = 0; i < count; ++i)
    test::SaveImage(test::GradientImage(1000, 750, i), home / ("many/p" + std::to_string(100 + i) + ".png"));
  const std::string out = home / "out";
  // The run gets the fixture's home and config folder. The last argument is the condition awaited
  // before the interrupt: the first finished output.
  test::InterruptedRun r = test::RunProgramAndInterrupt(
      {test::PictaroBinary(), "convert", "--jobs", "1", "--set", "ImgFormat=4", "--out", out, home / "many"},
      {"HOME=" + home.Path(), "PICTARO_CONFIG_DIR=" + (home / "cfg")},
      [&] { return test::FileExists(out + "/filename_01.png"); });
  ASSERT_TRUE(r.Interrupted) << r.Err;
  EXPECT_EQ(r.ExitCode, 130) << r.Err;
  EXPECT_NE(r.Err.find("pictaro convert: stopped after "), std::string::npos) << r.Err;
  int made = 0;
  // rfind at position 0 tests a prefix. Every name left must start with filename_, so no temporary
  // file remains.
  for (auto& e : fs::directory_iterator(out)) {
    EXPECT_EQ(e.path().filename().string().rfind("filename_", 0), 0u) << "no temporary file stays: " << e.path();
    ++made;
  }
  EXPECT_GE(made, 1);
  EXPECT_LT(made, count);
}

// ColorProfile through --set: a JPEG tagged Adobe RGB comes out converted and
// untagged (0), tagged with the same profile bytes and the same colours (1),
// or untagged with the same colours (2).
TEST_F(ConvertCli, ColorProfileConvertsKeepsOrIgnores) {
  PICTARO_SKIP_WITHOUT_TOOL("/usr/bin/exiftool");
  PICTARO_SKIP_WITHOUT_TOOL("/usr/bin/convert");
  const std::string adobe = "/usr/share/color/icc/compatibleWithAdobeRGB1998.icc";
  if (!test::FileExists(adobe)) GTEST_SKIP() << adobe << " is not installed";
  test::SaveImage(test::GradientImage(64, 48, 5), home / "src.png");
  RunResult made = RunProgram({"/usr/bin/convert", home / "src.png", "-profile", adobe, "-quality", "95", home / "a.jpg"});
  ASSERT_EQ(made.ExitCode, 0) << made.Err;
  TImageComponent source;
  test::LoadImage(source, home / "a.jpg");
  // Gives the mean absolute difference per channel, on the 0 to 255 scale, between an output and
  // the decoded source. The loops read the source at the output's coordinates, so the output must
  // be no larger. One pixel off by 3 in every channel adds 9, which is 3 after dividing by the
  // three channels.
  auto meanDifference = [&](const TWorkBitmap& out) {
    double sum = 0;
    for (int y = 0; y < out.Height(); ++y)
      for (int x = 0; x < out.Width(); ++x) {
        const TRGB a = out.PixelAt(x, y), b = source.Bitmap().PixelAt(x, y);
        sum += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
      }
    return sum / (3.0 * out.Width() * out.Height());
  };
  const struct {
    int mode;
    bool tagged;
    bool samePixels;
  } cases[] = {{0, false, false}, {1, true, true}, {2, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    const std::string out = home / ("o" + std::to_string(c.mode));
    RunResult r = Pictaro({"convert", "--preset", "website", "--set", "ImgResize=5", "--set", "ImgQuality=100", "--set",
                           "ColorProfile=" + std::to_string(c.mode), "--out", out, home / "a.jpg"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    const std::string file = out + "/filename_01.jpg";
    RunResult icc = RunProgram({"/usr/bin/exiftool", "-b", "-ICC_Profile", file});
    // exiftool -b prints the embedded profile's raw bytes, so equality with the .icc file means
    // the same profile was written.
    EXPECT_EQ(icc.Out == test::ReadFile(adobe), c.tagged);
    if (!c.tagged) {
      EXPECT_EQ(icc.Out, "");
    }
    TImageComponent result;
    test::LoadImage(result, file);
    if (c.samePixels) {
      EXPECT_LT(meanDifference(result.Bitmap()), 2.5);  // only the JPEG round trip
    } else {
      EXPECT_GT(meanDifference(result.Bitmap()), 8.0);
    }
  }
  // 3 is none of the three modes, a usage error.
  EXPECT_EQ(Pictaro({"convert", "--set", "ColorProfile=3", "--out", home / "x", home / "a.jpg"}).ExitCode, 2);
}

}  // namespace
}  // namespace pictaro
