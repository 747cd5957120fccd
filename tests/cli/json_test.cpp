/*
 * Tests JSON output. `JsonString` is checked against a table of byte strings. Then `convert
 * --json` and `info --json` run as child processes, and python3's json module parses every line
 * they print. The tests compare what the Python script prints, so they show that an outside parser
 * accepts the output, not only that the text looks right. Images, configuration and outputs all
 * live in a temporary home.
 */
#include "cli/json.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>

#include "support/image_fixtures.h"
#include "support/test_env.h"

namespace pictaro::cli {
namespace {

TEST(JsonString, KeepsUtf8AndEscapesEveryOtherByteAsPythonDoes) {
  struct Case {
    std::string In;
    std::string Out;
  };
  const Case cases[] = {
      {"plain", "\"plain\""},
      {"Ferien \xC3\x84 \xE2\x82\xAC \xF0\x9F\x93\xB7", "\"Ferien \xC3\x84 \xE2\x82\xAC \xF0\x9F\x93\xB7\""},
      {"a\"b\\c\n\x01", "\"a\\\"b\\\\c\\n\\u0001\""},
      {"caf\xE9.jpg", "\"caf\\udce9.jpg\""},                      // Latin-1
      {"\xFF\xFE", "\"\\udcff\\udcfe\""},                           // never UTF-8
      {"\xC0\xAF", "\"\\udcc0\\udcaf\""},                           // overlong "/"
      {"\xED\xA0\x80", "\"\\udced\\udca0\\udc80\""},                // a surrogate
      {"\xF4\x90\x80\x80", "\"\\udcf4\\udc90\\udc80\\udc80\""},     // beyond U+10FFFF
      {"x\xE2\x82", "\"x\\udce2\\udc82\""},                         // cut short
      {"\x80\xC3\x84", "\"\\udc80\xC3\x84\""},                      // stray continuation, then UTF-8
  };
  // Streaming the input on failure shows which case went wrong.
  for (const Case& c : cases) EXPECT_EQ(JsonString(c.In), c.Out) << c.In;
}

// convert --json on a file whose name is Latin-1: every line parses, and
// the name's bytes come back with Python's own decoding of such names.
TEST(JsonString, ConvertJsonLinesParseForNamesThatAreNotUtf8) {
  test::TempDir home;
  // Both non-UTF-8 bytes must survive in the source and in the target name.
  const std::string name = "caf\xE9 \xFF.png";
  test::SaveImage(test::GradientImage(8, 6), home / name);
  // HOME and PICTARO_CONFIG_DIR point into the temporary folder, so the run uses no settings from
  // outside it. OutRename=0 makes the target name follow the source name.
  test::RunResult r = test::RunProgram(
      {test::PictaroBinary(), "convert", "--json", "--set", "OutRename=0", "--out", home / "o", home / name}, "",
      {"HOME=" + home.Path(), "PICTARO_CONFIG_DIR=" + (home / "cfg")});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  // Python opens this file as strict UTF-8, so any raw non-UTF-8 byte left in a line would fail
  // the decode before json.loads runs.
  test::WriteFile(home / "out.json", r.Out);
  test::RunResult py = test::RunProgram(
      {"/usr/bin/python3", "-c",
       "import json, os, sys\n"
       "for line in open(sys.argv[1], encoding='utf-8'):\n"
       "    o = json.loads(line)\n"
       "    sys.stdout.buffer.write(os.fsencode(o['source']) + b'|' + os.fsencode(o['target']) + b'\\n')\n",
       home / "out.json"});
  ASSERT_EQ(py.ExitCode, 0) << py.Err;
  // The target keeps the source name's bytes and differs only in folder and extension.
  EXPECT_EQ(py.Out, home / name + "|" + (home / "o/caf\xE9 \xFF.jpg") + "\n");
}

// pictaro info --json: one object per file, for files with and without
// orientation, metadata and colour profile, and a broken one.
TEST(JsonString, InfoJsonDescribesEachFile) {
  test::TempDir home;
  test::SaveImage(test::GradientImage(12, 8), home / "plain.png");
  // tagged.jpg gets an ICC profile from ImageMagick, then Exif orientation 6 and an XMP title from
  // exiftool.
  ASSERT_EQ(test::RunProgram({"/usr/bin/convert", "-size", "16x10", "xc:red", "-profile",
                              "/usr/share/color/icc/ghostscript/srgb.icc", home / "tagged.jpg"})
                .ExitCode,
            0);
  ASSERT_EQ(test::RunProgram({"/usr/bin/exiftool", "-q", "-overwrite_original", "-Orientation#=6",
                              "-XMP:Title=t", home / "tagged.jpg"})
                .ExitCode,
            0);
  test::WriteFile(home / "broken.jpg", "not a picture");
  test::RunResult r = test::RunProgram(
      {test::PictaroBinary(), "info", "--json", home / "plain.png", home / "tagged.jpg", home / "broken.jpg"});
  // The exit code is 1 because broken.jpg fails, yet the two good files still print their objects.
  EXPECT_EQ(r.ExitCode, 1);
  test::WriteFile(home / "info.json", r.Out);
  // The script cuts the temporary folder off "file" and prints with sort_keys, so the exact
  // comparison below depends on neither the path nor the key order.
  test::RunResult py = test::RunProgram(
      {"/usr/bin/python3", "-c",
       "import json, sys\n"
       "for line in open(sys.argv[1]):\n"
       "    o = json.loads(line)\n"
       "    o['file'] = o['file'].rsplit('/', 1)[1]\n"
       "    print(json.dumps(o, sort_keys=True))\n",
       home / "info.json"});
  ASSERT_EQ(py.ExitCode, 0) << py.Err << r.Out;
  std::istringstream lines(py.Out);
  std::string plain, tagged, broken;
  // The lines are taken in the order the files were given.
  std::getline(lines, plain);
  std::getline(lines, tagged);
  std::getline(lines, broken);
  EXPECT_EQ(plain,
            "{\"bits\": 8, \"colour\": \"rgb\", \"file\": \"plain.png\", \"format\": \"PNG\", \"height\": 8, "
            "\"metadata\": {\"exif\": false, \"icc\": false, \"iptc\": false, \"xmp\": false}, \"orientation\": 1, "
            "\"profile\": \"none\", \"width\": 12}");
  EXPECT_NE(tagged.find("\"format\": \"JPEG\""), std::string::npos) << tagged;
  EXPECT_NE(tagged.find("\"width\": 16"), std::string::npos) << tagged;
  EXPECT_NE(tagged.find("\"orientation\": 6"), std::string::npos) << tagged;
  EXPECT_NE(tagged.find("\"exif\": true"), std::string::npos) << tagged;
  EXPECT_NE(tagged.find("\"xmp\": true"), std::string::npos) << tagged;
  // The profile's description when the reader kept the profile.
  if (tagged.find("\"icc\": true") != std::string::npos)
    EXPECT_NE(tagged.find("sRGB ICC Profile\""), std::string::npos) << tagged;
  else
    EXPECT_NE(tagged.find("\"profile\": \"none\""), std::string::npos) << tagged;
  // Only an "error" key is required for the unreadable file.
  EXPECT_NE(broken.find("\"error\""), std::string::npos) << broken;
}

}  // namespace
}  // namespace pictaro::cli
