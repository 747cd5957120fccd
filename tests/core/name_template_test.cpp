/*
 * Tests ExpandNameTemplate, which fills {name}, {n}, {n:W}, {date}, {taken} and {ext} from
 * TNameTokenValues and never lets a value put a folder separator into the result. Also tests
 * NameTemplateTokenError and HasNumberToken, and checks that MakeOutputName adds a number suffix
 * only when the template has no {n}.
 */
#include "core/batch/name_template.h"

#include <gtest/gtest.h>

#include "core/batch/naming.h"

namespace pictaro {
namespace {

TEST(NameTemplate, ExpandsTokens) {
  struct Case {
    const char* Template;
    int Number, Width;
    const char* Expected;
  } cases[] = {
      {"{name}", 1, 1, "IMG_0001"},
      {"{taken}_{name}", 1, 1, "2019-07-04_IMG_0001"},
      {"trip-{n}", 7, 1, "trip-7"},
      {"trip-{n}", 7, 3, "trip-007"},
      {"trip-{n:3}", 7, 1, "trip-007"},
      {"trip-{n:2}", 123, 1, "trip-123"},
      {"{date}-{ext}", 1, 1, "2026-12-09-JPG"},
      {"plain", 1, 1, "plain"},
      {"{nope}{n", 1, 1, "{nope}{n"},  // unknown or unclosed: as written
  };
  for (const Case& c : cases) {
    // The values are the source name, the number, the default width, the date text, and a function
    // that returns the taken date. {ext} gives the extension without its dot.
    TNameTokenValues v{"IMG_0001.JPG", c.Number, c.Width, "2026-12-09", [] { return std::string("2019-07-04"); }};
    // A width only pads: {n:2} with 123 still gives all three digits.
    EXPECT_EQ(ExpandNameTemplate(c.Template, v), c.Expected) << c.Template;
  }
}

// No value can make the name leave the output folder.
TEST(NameTemplate, NeverProducesASlashOrDotDot) {
  struct Case {
    const char* Template;
    const char* Source;
    const char* Taken;
    const char* Expected;
  } cases[] = {
      {"{taken}", "a.jpg", "../../etc", ".._.._etc"},
      {"{name}", "...jpg", "", "_.."},
      {"{name}", ".jpg", "", ".jpg"},  // a dot file: no extension, the name is ".jpg"
      {"{taken}", "a.jpg", "..", "_.."},
      {"{taken}", "a.jpg", "", "_"},
      {"{name}{ext}", "a./b", "", "a_b"},
      {"x/{name}", "a.jpg", "", "x_a"},
  };
  for (const Case& c : cases) {
    std::string taken = c.Taken;
    // The taken value is captured by copy, so the lambda does not depend on c's lifetime.
    TNameTokenValues v{c.Source, 1, 1, "2026-12-09", [taken] { return taken; }};
    std::string out = ExpandNameTemplate(c.Template, v);
    EXPECT_EQ(out, c.Expected) << c.Template << " " << c.Source;
    // Every case is also checked for a slash, whatever its expected text.
    EXPECT_EQ(out.find('/'), std::string::npos);
  }
}

TEST(NameTemplate, TellsUnknownTokensAndNumbering) {
  EXPECT_EQ(NameTemplateTokenError("{name}_{n:3}_{taken}{date}{ext}"), "");
  EXPECT_NE(NameTemplateTokenError("{nme}").find("{nme}"), std::string::npos);
  // A number width of 0 counts as an error.
  EXPECT_NE(NameTemplateTokenError("{n:0}"), "");
  EXPECT_TRUE(HasNumberToken("a{n:4}"));
  EXPECT_FALSE(HasNumberToken("{name}"));
}

TEST(NameTemplate, OutputNamesAddTheSuffixOnlyWithoutN) {
  TImgSettings s;
  s.OutFileName = "{name}";
  TLetterState letters;
  std::tm day{};
  // tm_year counts from 1900 and tm_mon from 0, so this is 2026-12-09.
  day.tm_year = 126;
  day.tm_mon = 11;
  day.tm_mday = 9;
  // "{name}" has no {n}, so "_03" is added, and the default format gives ".jpg".
  EXPECT_EQ(MakeOutputName("beach.png", s, 3, letters, day), "beach_03.jpg");
  s.OutFileName = "{date}_{n:3}";
  EXPECT_EQ(MakeOutputName("beach.png", s, 3, letters, day), "2026-12-09_003.jpg");
  s.OutFileName = "holiday";  // a plain template as before
  EXPECT_EQ(MakeOutputName("beach.png", s, 3, letters, day), "holiday_03.jpg");
}

}  // namespace
}  // namespace pictaro
