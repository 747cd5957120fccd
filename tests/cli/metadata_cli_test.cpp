// Exif, XMP and IPTC through a conversion, read back by exiftool: a camera
// JPEG with a position in all three blocks, a thumbnail and orientation 6,
// converted to every format that can hold metadata under each KeepMetadata
// choice.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "support/image_fixtures.h"
#include "support/test_env.h"

namespace pictaro {
namespace {

using test::RunProgram;
using test::RunResult;
using test::TempDir;

constexpr const char* kExiftool = "/usr/bin/exiftool";

struct MetadataCli : ::testing::Test {
  TempDir home;
  RunResult Pictaro(std::vector<std::string> args) { return test::RunPictaroIn(home, std::move(args)); }

  // A 64 x 48 camera picture with Exif (camera, date, copyright, artist,
  // orientation 6, pixel size, GPS, thumbnail), XMP (title, creator, GPS,
  // city, country, a location shown, orientation, pixel size) and IPTC
  // (object name, by-line, copyright, city, sublocation, state, country).
  std::string CameraJpeg() {
    const std::string path = home / "camera.jpg", thumb = home / "thumb.jpg";
    EXPECT_EQ(RunProgram({"/usr/bin/convert", "-size", "64x48", "gradient:red-blue", path}).ExitCode, 0);
    EXPECT_EQ(RunProgram({"/usr/bin/convert", "-size", "16x12", "xc:green", thumb}).ExitCode, 0);
    RunResult r = RunProgram(
        {kExiftool, "-q", "-overwrite_original", "-Make=Acme", "-Model=Cam9", "-DateTimeOriginal=2024:05:06 07:08:09",
         "-Copyright=(c) Jo", "-Artist=Jo Doe", "-Orientation#=6", "-ExifImageWidth=64", "-ExifImageHeight=48",
         "-ThumbnailImage<=" + thumb, "-GPSLatitude=48.85", "-GPSLatitudeRef=N", "-GPSLongitude=2.35",
         "-GPSLongitudeRef=E", "-XMP-dc:Title=Evening", "-XMP-dc:Creator=Jo Doe", "-XMP-exif:GPSLatitude=48,51.0N",
         "-XMP-exif:GPSLongitude=2,21.0E", "-XMP-photoshop:City=Paris", "-XMP-photoshop:Country=France",
         "-XMP-tiff:Orientation#=6", "-XMP-exif:ExifImageWidth=64", "-XMP-exif:ExifImageHeight=48",
         "-XMP-iptcExt:LocationShownCity=Paris", "-IPTC:ObjectName=Evening", "-IPTC:By-line=Jo Doe",
         "-IPTC:CopyrightNotice=(c) Jo", "-IPTC:City=Paris", "-IPTC:Sub-location=Centre", "-IPTC:Province-State=IDF",
         "-IPTC:Country-PrimaryLocationName=France", path});
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    return path;
  }
};

// Every tag exiftool finds, as "Group:Name" -> its values (numbers as
// numbers), one value per copy of the tag in the file.
std::map<std::string, std::vector<std::string>> Tags(const std::string& path) {
  RunResult r = RunProgram({kExiftool, "-a", "-G1", "-s", "-n", "-q", "-q", path});
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  std::map<std::string, std::vector<std::string>> tags;
  std::istringstream lines(r.Out);
  for (std::string line; std::getline(lines, line);) {
    // "[Group]  Name: value"
    const auto close = line.find(']'), colon = line.find(": ");
    if (line.empty() || line[0] != '[' || close == std::string::npos || colon == std::string::npos) continue;
    std::string name = line.substr(close + 1, colon - close - 1);
    name.erase(0, name.find_first_not_of(' '));
    name.erase(name.find_last_not_of(' ') + 1);
    tags[line.substr(1, close - 1) + ":" + name].push_back(line.substr(colon + 2));
  }
  return tags;
}

TEST_F(MetadataCli, TagsKeptRemovedOrWithoutPositionInEveryFormat) {
  PICTARO_SKIP_WITHOUT_TOOL(kExiftool);
  PICTARO_SKIP_WITHOUT_TOOL("/usr/bin/convert");
  const std::string camera = CameraJpeg();
  ASSERT_EQ(Tags(camera).count("IFD1:ThumbnailImage"), 1u);

  // Whether a tag is there after KeepMetadata 1 and 2 (0 keeps none of them).
  enum TBlock { Exif, Xmp, Iptc };
  struct Tag {
    const char* Name;
    TBlock Block;
    bool Kept1, Kept2;
  } const tags[] = {
      {"IFD0:Make", Exif, true, true},
      {"IFD0:Model", Exif, true, true},
      {"IFD0:Artist", Exif, true, true},
      {"IFD0:Copyright", Exif, true, true},
      {"ExifIFD:DateTimeOriginal", Exif, true, true},
      {"GPS:GPSLatitude", Exif, true, false},
      {"GPS:GPSLongitude", Exif, true, false},
      {"IFD1:ThumbnailImage", Exif, false, false},
      {"XMP-dc:Title", Xmp, true, true},
      {"XMP-dc:Creator", Xmp, true, true},
      {"XMP-exif:GPSLatitude", Xmp, true, false},
      {"XMP-photoshop:City", Xmp, true, false},
      {"XMP-photoshop:Country", Xmp, true, false},
      {"XMP-iptcExt:LocationShownCity", Xmp, true, false},
      {"IPTC:ObjectName", Iptc, true, true},
      {"IPTC:By-line", Iptc, true, true},
      {"IPTC:CopyrightNotice", Iptc, true, true},
      {"IPTC:City", Iptc, true, false},
      {"IPTC:Sub-location", Iptc, true, false},
      {"IPTC:Province-State", Iptc, true, false},
      {"IPTC:Country-PrimaryLocationName", Iptc, true, false},
  };
  struct Format {
    const char* Code;  // ImgFormat
    const char* Ext;
    bool HoldsIptc;
  } const formats[] = {{"1", "jpg", true}, {"4", "png", true}, {"7", "webp", false}, {"5", "tif", true}};

  for (const auto& f : formats) {
    for (int keep : {0, 1, 2}) {
      SCOPED_TRACE(std::string(f.Ext) + " KeepMetadata=" + std::to_string(keep));
      const std::string out = home / (std::string(f.Ext) + std::to_string(keep));
      RunResult r = Pictaro({"convert", "--set", std::string("ImgFormat=") + f.Code, "--set",
                             "KeepMetadata=" + std::to_string(keep), "--set", "ImgResize=5", "--out", out, camera});
      ASSERT_EQ(r.ExitCode, 0) << r.Err;
      const std::string file = out + "/filename_01." + f.Ext;
      const auto found = Tags(file);
      for (const Tag& t : tags) {
        const bool expected = keep == 1 ? t.Kept1 : keep == 2 ? t.Kept2 : false;
        const std::size_t copies = found.count(t.Name) ? found.at(t.Name).size() : 0;
        EXPECT_EQ(copies, expected && (t.Block != Iptc || f.HoldsIptc) ? 1u : 0u) << t.Name;
      }
      EXPECT_EQ(found.count("ExifTool:Warning"), 0u) << found.at("ExifTool:Warning")[0];
      if (keep == 0) continue;
      // Turned upright (64 x 48 stored, orientation 6): 48 x 64, and every
      // orientation and pixel size the blocks hold says so.
      TImageComponent c;
      test::LoadImage(c, file);
      EXPECT_EQ(c.Bitmap().Width(), 48);
      EXPECT_EQ(c.Bitmap().Height(), 64);
      const auto value = [&](const char* name) { return found.count(name) ? found.at(name)[0] : std::string("absent"); };
      // A TIFF writes no orientation tag for upright pixels.
      EXPECT_EQ(value("IFD0:Orientation"), std::string(f.Ext) == "tif" ? "absent" : "1");
      EXPECT_EQ(value("XMP-tiff:Orientation"), "1");
      EXPECT_EQ(value("ExifIFD:ExifImageWidth"), "48");
      EXPECT_EQ(value("ExifIFD:ExifImageHeight"), "64");
      EXPECT_EQ(value("XMP-exif:ExifImageWidth"), "48");
      EXPECT_EQ(value("XMP-exif:ExifImageHeight"), "64");
    }
  }
}

// Same format, same size: the file is only copied when everything is kept,
// and written again when the position must go.
TEST_F(MetadataCli, RemovingThePositionIsAChangeEvenWithoutOtherChanges) {
  PICTARO_SKIP_WITHOUT_TOOL(kExiftool);
  PICTARO_SKIP_WITHOUT_TOOL("/usr/bin/convert");
  const std::string camera = CameraJpeg();
  for (int keep : {1, 2, 0}) {
    SCOPED_TRACE(keep);
    const std::string out = home / ("same" + std::to_string(keep));
    RunResult r = Pictaro({"convert", "--set", "ImgFormat=6", "--set", "ImgResize=5", "--set", "ImgColors=0", "--set",
                           "KeepMetadata=" + std::to_string(keep), "--out", out, camera});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    const std::string file = out + "/filename_01.jpg";
    EXPECT_EQ(test::ReadFile(file) == test::ReadFile(camera), keep == 1);
    const auto found = Tags(file);
    EXPECT_EQ(found.count("GPS:GPSLatitude"), keep == 1 ? 1u : 0u);
    EXPECT_EQ(found.count("IPTC:City"), keep == 1 ? 1u : 0u);
    EXPECT_EQ(found.count("IFD0:Make"), keep == 0 ? 0u : 1u);
  }
}

// The blocks are found in every format that holds them, as other programs
// write them: ImageMagick's PNG (eXIf after the pixels, XMP and IPTC as raw
// profile texts), exiftool's PNG (eXIf, iTXt XMP, IPTC raw profile), WebP
// and TIFF. Converted to JPEG without the position.
TEST_F(MetadataCli, EverySourceFormatGivesItsBlocks) {
  PICTARO_SKIP_WITHOUT_TOOL(kExiftool);
  PICTARO_SKIP_WITHOUT_TOOL("/usr/bin/convert");
  const std::string camera = CameraJpeg();
  struct Source {
    const char* Name;
    const char* Ext;
    bool ByImageMagick;  // else: pixels by ImageMagick, every tag copied by exiftool
    bool HoldsIptc;
  } const sources[] = {{"magick", "png", true, true},
                       {"tool", "png", false, true},
                       {"tool", "webp", false, false},
                       {"tool", "tif", false, true}};
  for (const auto& src : sources) {
    SCOPED_TRACE(std::string(src.Name) + "." + src.Ext);
    const std::string file = home / (std::string(src.Name) + "." + src.Ext);
    if (src.ByImageMagick) {
      ASSERT_EQ(RunProgram({"/usr/bin/convert", camera, file}).ExitCode, 0);
    } else {
      ASSERT_EQ(RunProgram({"/usr/bin/convert", camera, "-strip", file}).ExitCode, 0);
      RunResult r = RunProgram({kExiftool, "-q", "-q", "-overwrite_original", "-tagsfromfile", camera, "-all:all", file});
      ASSERT_EQ(r.ExitCode, 0) << r.Err;
    }
    const std::string out = home / (std::string("from_") + src.Name + src.Ext);
    RunResult r = Pictaro({"convert", "--set", "ImgFormat=1", "--set", "KeepMetadata=2", "--set", "ImgResize=5",
                           "--out", out, file});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    const auto found = Tags(out + "/filename_01.jpg");
    for (const char* kept : {"IFD0:Make", "IFD0:Artist", "ExifIFD:DateTimeOriginal", "XMP-dc:Title", "XMP-dc:Creator"})
      EXPECT_EQ(found.count(kept), 1u) << kept;
    EXPECT_EQ(found.count("IPTC:By-line"), src.HoldsIptc ? 1u : 0u);
    for (const char* gone : {"GPS:GPSLatitude", "XMP-exif:GPSLatitude", "XMP-photoshop:City", "IPTC:City",
                             "IFD1:ThumbnailImage"})
      EXPECT_EQ(found.count(gone), 0u) << gone;
  }
}

}  // namespace
}  // namespace pictaro
