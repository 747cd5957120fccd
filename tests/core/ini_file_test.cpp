/*
 * Tests IniFile, which parses ini text into lines, changes only what Set or EraseSection touch,
 * and serializes the rest unchanged. Also tests ParseIniInteger and the file-level IniRead and
 * IniWrite helpers, whose default rules differ from IniControl's. The last tests check that writes
 * create a missing folder and a file with mode 0600, and that a write failing part-way leaves the
 * old file intact.
 */
#include "core/settings/ini_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <csignal>

#include "core/settings/ini_access.h"
#include "support/test_env.h"

namespace pictaro {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Section and key match without regard to case. Only the value text changes; CRLF endings, leading
// bytes, comments, spacing around "=" and lines without "=" come back byte for byte.
TEST(IniFile, WritingOneKeyKeepsEveryOtherLineAsItWas) {
  const std::string text =
      "\xEF\xBB\xBF; my comment\r\n[Website]\r\nImgQuality=80\r\nForeign = keep me\r\n\r\n"
      "garbage line without equals\r\n[Other]\r\nx=1\r\n";
  IniFile ini = IniFile::Parse(text);
  ini.Set("website", "imgquality", "90");
  EXPECT_EQ(ini.Serialize(),
            "\xEF\xBB\xBF; my comment\r\n[Website]\r\nImgQuality=90\r\nForeign = keep me\r\n\r\n"
            "garbage line without equals\r\n[Other]\r\nx=1\r\n");
}

// A new key goes after the last key of its section, ahead of the blank line. A new section is
// added at the end, after a blank line.
TEST(IniFile, NewKeysGoAtTheEndOfTheirSectionAndNewSectionsAtTheEnd) {
  IniFile ini = IniFile::Parse("[A]\na=1\n\n[B]\nb=2\n");
  ini.Set("A", "c", "3");
  ini.Set("C", "d", "4");
  EXPECT_EQ(ini.Serialize(), "[A]\na=1\nc=3\n\n[B]\nb=2\n\n[C]\nd=4\n");
}

TEST(IniFile, ReadsHostileTextWithoutTrouble) {
  std::string text = "[S]\nk=first\nk=second\n\x01\x02\xff=\xfe\n=novalue\njunk\n[S]\nk=third\nother=5\n";
  // push_back is needed because appending a C string would stop at the NUL.
  text.push_back('\0');
  text += "\n[T\nnot a section\n";
  IniFile ini = IniFile::Parse(text);
  EXPECT_EQ(ini.Get("S", "k"), "first");  // the first of duplicates wins
  EXPECT_EQ(ini.Get("s", "OTHER"), "5");  // later duplicate section still read
  // An empty key name is never found, even though the text has a line "=novalue".
  EXPECT_FALSE(ini.Get("S", "").has_value());
  // "[T" without its closing bracket does not open a section.
  EXPECT_FALSE(ini.Get("T", "x").has_value());
}

// "[a]" is the same section as "[A]", so both go along with their keys.
TEST(IniFile, EraseSectionRemovesEveryOccurrence) {
  IniFile ini = IniFile::Parse("[A]\na=1\n[B]\nb=1\n[a]\nc=2\n");
  ini.EraseSection("A");
  EXPECT_EQ(ini.Serialize(), "[B]\nb=1\n");
}

// Each CR and LF in a value becomes a space, so "\r\n" leaves two spaces and "[Evil]" stays inside
// the value.
TEST(IniFile, ValuesCannotBreakTheLineStructure) {
  IniFile ini;
  ini.Set("S", "k", "one\r\n[Evil]\ntwo");
  IniFile back = IniFile::Parse(ini.Serialize());
  EXPECT_FALSE(back.HasSection("Evil"));
  EXPECT_EQ(back.Get("S", "k"), "one  [Evil] two");
}

struct IntCase {
  const char* text;
  std::optional<int> value;
};

// Spaces around the number and a sign are allowed. Hex may use "$" or "0x". "$FFFFFFFF" wraps to
// -1 as 32 bits, while decimals outside int fail. The minimum is written as -2147483647 - 1
// because 2147483648 does not fit in an int literal.
TEST(IniFile, IntegerParsing) {
  const IntCase cases[] = {
      {"42", 42},       {" -7 ", -7},    {"+3", 3},          {"$1F", 31},       {"0x10", 16},
      {"$FFFFFFFF", -1}, {"", {}},       {"12abc", {}},      {"1.5", {}},       {"99999999999", {}},
      {"-2147483648", -2147483647 - 1},  {"2147483648", {}}, {"-", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseIniInteger(c.text), c.value) << c.text;
}

TEST(IniAccess, ReadRules) {
  TempDir dir;
  std::string f = dir / "s.ini";
  WriteFile(f, "[S]\nnum=12\nbad=abc\nb1=1\nb2=2\nb3=3\nb0=0\nempty=\n");
  // Text that is not an integer falls back to the default, just as a missing key does.
  EXPECT_EQ(IniReadInteger(f, "S", "num", 5), 12);
  EXPECT_EQ(IniReadInteger(f, "S", "bad", 5), 5);
  EXPECT_EQ(IniReadInteger(f, "S", "missing", 5), 5);
  EXPECT_TRUE(IniReadBool(f, "S", "b1", false));
  EXPECT_FALSE(IniReadBool(f, "S", "b2", true));   // any integer but 1 and 3 is false
  EXPECT_TRUE(IniReadBool(f, "S", "b3", true));    // 3 gives the default
  EXPECT_FALSE(IniReadBool(f, "S", "b3", false));
  EXPECT_FALSE(IniReadBool(f, "S", "b0", true));
  EXPECT_TRUE(IniReadBool(f, "S", "missing", true));
  // The helper treats an empty value like a missing one, unlike IniControl below.
  EXPECT_EQ(IniReadString(f, "S", "empty", "def"), "def");
  // A file that does not exist gives the default rather than an error.
  EXPECT_EQ(IniReadString(dir / "none.ini", "S", "num", "def"), "def");
  IniControl control;
  control.FileName = f;
  EXPECT_EQ(control.ReadString("S", "empty", "def"), "");  // only a missing key gives the default
  EXPECT_EQ(control.ReadString("S", "missing", "def"), "def");
  EXPECT_FALSE(control.ReadBool("S", "b3", true));         // true only for 1
  EXPECT_TRUE(control.ReadBool("S", "missing", true));
}

TEST(IniAccess, WritesCreateTheFileWithMode0600) {
  TempDir dir;
  // The "sub" folder does not exist yet, so the write has to create it.
  std::string f = dir / "sub/new.ini";
  ASSERT_TRUE(IniWriteInteger(f, "S", "k", -12));
  ASSERT_TRUE(IniWriteBool(f, "S", "b", true));
  EXPECT_EQ(ReadFile(f), "[S]\nk=-12\nb=1\n");
  struct stat st {};
  ::stat(f.c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(IniAccess, FailedWriteLeavesTheFileAsItWas) {
  TempDir dir;
  std::string f = dir / "s.ini";
  const std::string original = "[S]\n" + std::string(4000, ';') + "\nk=1\n";
  WriteFile(f, original);
  // A file-size limit makes the rewrite fail part-way, like a full disk.
  struct rlimit old {};
  ::getrlimit(RLIMIT_FSIZE, &old);
  // SIGXFSZ would otherwise end the process. Ignored, it lets the over-limit write fail with an
  // error.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  // Only the soft limit is lowered, so the old limit can be put back.
  small.rlim_cur = 1024;
  ::setrlimit(RLIMIT_FSIZE, &small);
  bool ok = IniWriteInteger(f, "S", "k", 2);
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(ok);
  // The full original text must survive, not a file cut off at the limit.
  EXPECT_EQ(ReadFile(f), original);
}

}  // namespace
}  // namespace pictaro
