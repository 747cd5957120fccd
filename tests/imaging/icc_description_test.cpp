/*
 * Checks IccDescription against profiles built byte by byte: a zeroed 128-byte header whose first
 * word holds the total size, then a one-entry tag table, then a text tag. The tag is in the
 * version 2 layout from TextDescription or the version 4 layout from Mluc. Profile wraps such a
 * tag, and Put32 writes every number big-endian. The result works as an optional string: it equals
 * the text when found and tests false when the profile is empty, cut short, or points outside
 * itself.
 */
#include "imaging/icc_description.h"

#include <gtest/gtest.h>

#include <vector>

namespace pictaro {
namespace {

// Writes v big-endian at offset at, first growing d with zeros if it is too short. For example, v
// = 144 gives the bytes 0, 0, 0, 144.
void Put32(std::vector<std::uint8_t>& d, std::size_t at, std::uint32_t v) {
  if (d.size() < at + 4) d.resize(at + 4);
  for (int i = 0; i < 4; ++i) d[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

// A profile of a 128-byte header and one 'desc' tag holding `tag`.
std::vector<std::uint8_t> Profile(const std::vector<std::uint8_t>& tag) {
  // 144 bytes in all: the 128-byte header, the 4-byte tag count at 128, and one 12-byte entry
  // (signature, offset, size) at 132. Offset 144 places the tag right after the table.
  std::vector<std::uint8_t> d(144, 0);
  Put32(d, 128, 1);
  Put32(d, 132, 0x64657363);
  Put32(d, 136, 144);
  Put32(d, 140, static_cast<std::uint32_t>(tag.size()));
  d.insert(d.end(), tag.begin(), tag.end());
  // Written last, after the tag is appended, so the size covers the whole profile.
  Put32(d, 0, static_cast<std::uint32_t>(d.size()));
  return d;
}

std::vector<std::uint8_t> TextDescription(const std::string& text) {
  // Bytes 0 to 3 hold the type signature and bytes 4 to 7 stay zero. The count at 8 includes the
  // terminating zero, so "sRGB" stores 5.
  std::vector<std::uint8_t> t(12, 0);
  Put32(t, 0, 0x64657363);
  Put32(t, 8, static_cast<std::uint32_t>(text.size() + 1));
  t.insert(t.end(), text.begin(), text.end());
  t.push_back(0);
  t.resize(t.size() + 67, 0);  // the empty Unicode and ScriptCode parts
  return t;
}

std::vector<std::uint8_t> Mluc(const std::u16string& text) {
  // The 28-byte head holds the signature, a record count of 1 at 8 and a record size of 12 at 12.
  // One record follows: language and country at 16, text length in bytes at 20, and text offset 28
  // at 24, counted from the tag's start.
  std::vector<std::uint8_t> t(28, 0);
  Put32(t, 0, 0x6D6C7563);
  Put32(t, 8, 1);
  Put32(t, 12, 12);
  t[16] = 'e', t[17] = 'n', t[18] = 'U', t[19] = 'S';
  Put32(t, 20, static_cast<std::uint32_t>(text.size() * 2));
  Put32(t, 24, 28);
  // Each UTF-16 code unit goes out high byte first. A character beyond the basic plane is already
  // two units in a std::u16string.
  for (char16_t c : text) {
    t.push_back(static_cast<std::uint8_t>(c >> 8));
    t.push_back(static_cast<std::uint8_t>(c & 0xFF));
  }
  return t;
}

TEST(IccDescription, ReadsVersion2AndVersion4Descriptions) {
  EXPECT_EQ(IccDescription(Profile(TextDescription("sRGB IEC61966-2.1"))), "sRGB IEC61966-2.1");
  EXPECT_EQ(IccDescription(Profile(Mluc(u"Display P3"))), "Display P3");
  // The camera character is such a pair, so the reader must join both units to produce its four
  // UTF-8 bytes.
  EXPECT_EQ(IccDescription(Profile(Mluc(u"Caf\u00e9 \U0001F4F7"))), "Caf\xC3\xA9 \xF0\x9F\x93\xB7");
}

TEST(IccDescription, DamagedProfilesGiveNothing) {
  auto good = Profile(TextDescription("sRGB"));
  EXPECT_FALSE(IccDescription({}));
  // Keeps 150 of the profile's 228 bytes: the tag starts at 144, so only 6 of its bytes remain.
  EXPECT_FALSE(IccDescription(std::vector<std::uint8_t>(good.begin(), good.begin() + 150)));  // tag cut
  auto badOffset = good;
  Put32(badOffset, 136, 0xFFFFFFF0);
  // An offset far beyond the 228-byte profile must give no description.
  EXPECT_FALSE(IccDescription(badOffset));
  auto manyTags = good;
  Put32(manyTags, 128, 0xFFFFFFFF);  // a count far beyond the data still stops at its end
  EXPECT_EQ(IccDescription(manyTags), "sRGB");
  auto longText = Profile(TextDescription("x"));
  Put32(longText, 144 + 8, 0x7FFFFFFF);  // a length beyond the tag
  EXPECT_EQ(IccDescription(longText), "x");
  auto mluc = Profile(Mluc(u"P3"));
  Put32(mluc, 144 + 20, 1000);  // the record's text beyond the tag
  EXPECT_FALSE(IccDescription(mluc));
  // An empty text holds only its terminating zero and counts as no description.
  EXPECT_FALSE(IccDescription(Profile(TextDescription(""))));
}

}  // namespace
}  // namespace pictaro
