#include "cli/json.h"

#include <filesystem>
#include <gtest/gtest.h>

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
  for (const Case& c : cases) EXPECT_EQ(JsonString(c.In), c.Out) << c.In;
}

// convert --json on a file whose name is Latin-1: every line parses, and
// the name's bytes come back with Python's own decoding of such names.
TEST(JsonString, ConvertJsonLinesParseForNamesThatAreNotUtf8) {
  test::TempDir home;
  const std::string name = "caf\xE9 \xFF.png";
  test::SaveImage(test::GradientImage(8, 6), home / name);
  test::RunResult r = test::RunProgram(
      {test::PictaroBinary(), "convert", "--json", "--set", "OutRename=0", "--out", home / "o", home / name}, "",
      {"HOME=" + home.Path(), "PICTARO_CONFIG_DIR=" + (home / "cfg")});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  test::WriteFile(home / "out.json", r.Out);
  test::RunResult py = test::RunProgram(
      {"/usr/bin/python3", "-c",
       "import json, os, sys\n"
       "for line in open(sys.argv[1], encoding='utf-8'):\n"
       "    o = json.loads(line)\n"
       "    sys.stdout.buffer.write(os.fsencode(o['source']) + b'|' + os.fsencode(o['target']) + b'\\n')\n",
       home / "out.json"});
  ASSERT_EQ(py.ExitCode, 0) << py.Err;
  EXPECT_EQ(py.Out, home / name + "|" + (home / "o/caf\xE9 \xFF.jpg") + "\n");
}

}  // namespace
}  // namespace pictaro::cli
