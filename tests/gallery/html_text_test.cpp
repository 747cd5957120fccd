/*
 * Checks the text helpers used by the gallery pages. They percent-encode file names for links,
 * escape HTML and write non-ASCII as numeric references with invalid UTF-8 turned into U+FFFD,
 * escape only double quotes in attribute URLs, and convert a stored colour integer into an HTML
 * hex colour.
 */
#include "core/gallery/html_text.h"

#include <gtest/gtest.h>

#include "core/gallery/color_to_html.h"

namespace pictaro {
namespace {

TEST(UrlPathSegment, EncodesEverythingThatWouldBreakALink) {
  struct Case {
    const char* name;
    const char* encoded;
  } cases[] = {
      {"tn_holiday.gif", "tn_holiday.gif"},
      {"my photo.jpg", "my%20photo.jpg"},
      {"a#1?.jpg", "a%231%3F.jpg"},
      {"100%.jpg", "100%25.jpg"},
      {"say \"hi\"<&>.jpg", "say%20%22hi%22%3C%26%3E.jpg"},
      {"c:d/e\\f.jpg", "c%3Ad%2Fe%5Cf.jpg"},  // a colon would read as a URL scheme
      {"Ärger.jpg", "%C3%84rger.jpg"},
      {"it's (1)+[2].jpg", "it's%20(1)+%5B2%5D.jpg"},
  };
  for (const auto& c : cases) EXPECT_EQ(UrlPathSegment(c.name), c.encoded) << c.name;
}

TEST(HtmlText, EscapesMarkupAndSpellsOutNonAscii) {
  EXPECT_EQ(HtmlText("a<b>&\"c'.jpg"), "a&lt;b&gt;&amp;&quot;c&#39;.jpg");
  EXPECT_EQ(HtmlText("Ärger €.jpg"), "&#196;rger &#8364;.jpg");
  EXPECT_EQ(HtmlText("\xF0\x9F\x93\xB7"), "&#128247;");
  // Bytes that are not UTF-8 cannot inject anything: each shows as U+FFFD.
  EXPECT_EQ(HtmlText("a\xFF\xC3(b"), "a&#65533;&#65533;(b");
  // Each of the three bytes of an encoded surrogate becomes its own replacement character, rather
  // than one for the whole sequence.
  EXPECT_EQ(HtmlText("\xED\xA0\x80"), "&#65533;&#65533;&#65533;");  // a surrogate
  EXPECT_EQ(HtmlText("\xC3"), "&#65533;");                            // cut short
}

TEST(QuoteSafe, EscapesOnlyDoubleQuotes) {
  EXPECT_EQ(QuoteSafe("http://x.org/?a=1&b=\"2\"<i>"), "http://x.org/?a=1&b=&quot;2&quot;<i>");
}

TEST(ColorToHtml, WritesRedGreenBlue) {
  EXPECT_EQ(ColorToHtml(16711680), "#0000FF");  // blue
  EXPECT_EQ(ColorToHtml(255), "#FF0000");
  // The low byte is red. 0x00123456 gives red 0x56, green 0x34 and blue 0x12, so the string
  // reverses the byte order.
  EXPECT_EQ(ColorToHtml(0x00123456), "#563412");
  EXPECT_EQ(ColorToHtml(16777215), "#FFFFFF");
  EXPECT_EQ(ColorToHtml(0), "#000000");
  EXPECT_EQ(ColorToHtml(static_cast<int>(0xFF00000Fu)), "#F0F0F0");  // the button-face system colour
}

}  // namespace
}  // namespace pictaro
