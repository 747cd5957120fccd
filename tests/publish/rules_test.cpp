// Name rules, binary-extension lists, remote paths, listings and the publish list.
#include <gtest/gtest.h>

#include "core/publish/binary_extensions.h"
#include "core/publish/firewall.h"
#include "core/publish/ftp_listing.h"
#include "core/publish/profile.h"
#include "core/publish/publish_list.h"
#include "core/publish/record_names.h"
#include "core/publish/remote_path.h"
#include "support/scripted_prompter.h"
#include "support/test_env.h"

namespace pictaro {
namespace {

using test::ScriptedPrompter;
using test::TempDir;
using test::WriteFile;

// The key filter refuses exactly these eight characters. Others pass, including '|', which
// CheckRecordName below still rejects when pasted.
TEST(RecordNames, KeyFilterDropsTheEightCharacters) {
  for (char c : std::string("\"*/:<>?\\")) EXPECT_FALSE(NameKeyAccepted(c)) << c;
  for (char c : std::string("aZ09 _-|.;=[]")) EXPECT_TRUE(NameKeyAccepted(c)) << c;
  // OK is enabled only when the name holds something besides spaces and tabs.
  EXPECT_FALSE(NameOkEnabled("  \t "));
  EXPECT_TRUE(NameOkEnabled(" x "));
}

// CheckRecordName runs the character check and then the duplicate check. On failure it shows a
// single Information message and returns false. The message lines end in CR LF.
TEST(RecordNames, CharacterAndDuplicateChecksShowTheirMessages) {
  struct Case {
    TRecordKind kind;
    std::string name;
    bool ok;
    std::string message;
  } cases[] = {
      {TRecordKind::Profile, "pasted|bar", false,
       "Sorry, a profile name cannot contain any of the following characters:\r\n\\, /, :, *, ?, \", <, >"},
      {TRecordKind::Firewall, "a/b", false,
       "Sorry, a firewall name cannot contain any of the following characters:\r\n\\, /, :, *, ?, \", <, >"},
      {TRecordKind::Profile, "MYSITE", false,
       "The server profile name \"MYSITE\" already exists. Please select another name."},
      {TRecordKind::Firewall, "office", false, "The firewall name \"office\" already exists. Please select another name."},
      {TRecordKind::Profile, "mysite2", true, ""},
      {TRecordKind::Profile, "Grüße", true, ""},
  };
  // Taken names are compared ignoring case: "MYSITE" clashes with "MySite", and "office" with
  // "Office".
  std::vector<std::string> taken = {"MySite", "Office"};
  for (const auto& c : cases) {
    ScriptedPrompter ask;
    EXPECT_EQ(CheckRecordName(c.kind, c.name, taken, ask), c.ok) << c.name;
    if (c.ok) {
      EXPECT_TRUE(ask.Shown.empty());
    } else {
      ASSERT_EQ(ask.Shown.size(), 1u);
      EXPECT_EQ(ask.Shown[0].Text, c.message);
      EXPECT_EQ(ask.Shown[0].Icon, PromptIcon::Information);
    }
  }
}

TEST(RecordNames, EditingMayKeepItsOwnNameButNotTakeAnother) {
  TempDir dir;
  test::ScopedEnv config("PICTARO_CONFIG_DIR", dir.Path().c_str());
  test::ScopedEnv keyring("PICTARO_KEYRING", "0");
  TProfile().Save("Alpha");
  TProfile().Save("Beta");
  ScriptedPrompter ask;
  // Passing the record's own name, in any case, leaves it out of the taken list. An edit may
  // therefore keep "ALPHA" but may not take "beta".
  auto others = TakenRecordNames(TRecordKind::Profile, "alpha");
  EXPECT_EQ(others, std::vector<std::string>{"Beta"});
  EXPECT_TRUE(CheckRecordName(TRecordKind::Profile, "ALPHA", others, ask));
  EXPECT_FALSE(CheckRecordName(TRecordKind::Profile, "beta", others, ask));
  TFirewall().Save("Gate");
  EXPECT_EQ(TakenRecordNames(TRecordKind::Firewall), std::vector<std::string>{"Gate"});
  // The profile dialog's check after the firewall editor closed.
  EXPECT_TRUE(SelectedFirewallStillExists("gate", ask));
  // "(None)" counts as an existing choice, not as a firewall name to look up.
  EXPECT_TRUE(SelectedFirewallStillExists("(None)", ask));
  std::size_t shown = ask.Shown.size();
  // A firewall that is no longer stored is reported with a "Firewall Changed" warning, and the
  // check returns false.
  EXPECT_FALSE(SelectedFirewallStillExists("removed", ask));
  ASSERT_EQ(ask.Shown.size(), shown + 1);
  EXPECT_EQ(ask.Shown.back().Caption, "Firewall Changed");
  EXPECT_EQ(ask.Shown.back().Icon, PromptIcon::Warning);
}

TEST(BinaryExtensions, OnlyTheTextTypesGoAsText) {
  TempDir dir;
  // A missing list file gives no extra extensions.
  auto extra = LoadBinaryExtensions(dir / "binext.txt");
  EXPECT_TRUE(extra.empty()) << "no list of the user's";
  struct {
    const char* path;
    bool binary;
  } cases[] = {{"/x/a.html", false}, {"/x/a.HTM", false},  {"/x/c.css", false},  {"/x/i.txt", false},
               {"/x/s.js", false},   {"/x/m.xml", false},  {"/x/v.Svg", false},  {"/x/d.json", false},
               {"/x/t.csv", false},  {"/x/b.jpg", true},   {"/x/w.webp", true},  {"/x/w.WEBP", true},
               {"/x/a.avif", true},  {"/x/h.heic", true},  {"/x/p.pdf", true},   {"/x/z.7z", true},
               {"/x/r.cr2", true},   {"/x/d.dat", true},   {"/x/noext", true},   {"/x.html/j", true},
               {"/x/a.html.gz", true}, {"/x/.htaccess", true}};
  for (const auto& c : cases) EXPECT_EQ(IsBinaryFile(c.path, extra), c.binary) << c.path;
}

TEST(BinaryExtensions, ListFileMakesMoreTypesBinaryEvenTextOnes) {
  TempDir dir;
  // Entries are trimmed of spaces and CR and matched ignoring case, so ".svg" and ".JSON" turn
  // text types binary.
  WriteFile(dir / "binext.txt", "  .svg \r\n.JSON\n");
  auto extra = LoadBinaryExtensions(dir / "binext.txt");
  EXPECT_TRUE(IsBinaryFile("a.SVG", extra));
  EXPECT_TRUE(IsBinaryFile("a.json", extra));
  EXPECT_TRUE(IsBinaryFile("a.jpg", extra)) << "what is binary without the list stays binary";
  EXPECT_FALSE(IsBinaryFile("a.html", extra));
  // An old list of binary types, as it was written when it replaced a
  // built-in one, changes nothing for the types it names.
  WriteFile(dir / "binext.txt", ".GIF\r\n.JPG\r\n\r\n.ZIP");
  extra = LoadBinaryExtensions(dir / "binext.txt");
  EXPECT_TRUE(IsBinaryFile("noext", extra));
  EXPECT_TRUE(IsBinaryFile("x.webp", extra));
  EXPECT_FALSE(IsBinaryFile("x.txt", extra));
  WriteFile(dir / "binext.txt", "");
  EXPECT_TRUE(LoadBinaryExtensions(dir / "binext.txt").empty());
}

TEST(RemotePath, UpOneFolder) {
  struct {
    const char* from;
    const char* to;  // nullptr: nothing happens
  } cases[] = {{"/public/images", "/public"}, {"/public/", "/public"}, {"/images", "/"},
               {"/", nullptr},               {"\\web\\img", "\\web"}, {"a/b/c", "a/b"}};
  for (const auto& c : cases) {
    auto up = UpOneFolderPath(c.from);
    if (!c.to) {
      EXPECT_FALSE(up.has_value()) << c.from;
    } else {
      EXPECT_EQ(up.value_or("?"), c.to) << c.from;
    }
  }
}

TEST(RemotePath, ResolveAndSafety) {
  EXPECT_EQ(ResolveRemotePath("/home/me", "public_html"), "/home/me/public_html");
  // An absolute path replaces the base. Repeated and trailing slashes are removed.
  EXPECT_EQ(ResolveRemotePath("/home/me", "/srv//www/"), "/srv/www");
  EXPECT_EQ(ResolveRemotePath("/a/b", "../c/./d"), "/a/c/d");
  // ".." never climbs above the root.
  EXPECT_EQ(ResolveRemotePath("/", ".."), "/");
  EXPECT_EQ(ResolveRemotePath("/a", ""), "/a");
  EXPECT_EQ(JoinRemotePath("/", "x"), "/x");
  EXPECT_EQ(JoinRemotePath("/a", "x"), "/a/x");
  // CR LF would end the FTP command and start another, so the argument is refused.
  EXPECT_FALSE(IsSafeFtpArgument("name\r\nDELE x"));
  EXPECT_TRUE(IsSafeFtpArgument("name with spaces"));
}

TEST(FtpListing, MlsdAndListFormats) {
  // The cdir and pdir entries ("." and "..") are dropped, leaving two items.
  auto mlsd = ParseMlsdListing(
      "type=cdir;perm=el; .\r\ntype=pdir; ..\r\ntype=dir;modify=20240101000000; sub dir\r\n"
      "type=file;size=1234;modify=20240102030405; a file.jpg\r\n");
  ASSERT_EQ(mlsd.size(), 2u);
  EXPECT_EQ(mlsd[0].Name, "sub dir");
  EXPECT_TRUE(mlsd[0].IsFolder);
  EXPECT_EQ(mlsd[1].Name, "a file.jpg");
  EXPECT_EQ(mlsd[1].Size, 1234);
  // Unix "ls -l" lines and DOS-style lines are both read. The "total" line is skipped, and a
  // link's name stops before " -> ".
  auto list = ParseListListing(
      "total 8\r\ndrwxr-xr-x   2 user group  4096 Jan  1 12:00 images\r\n"
      "-rw-r--r--   1 user group 52000 Feb 29  2020 my photo.jpg\r\n"
      "lrwxrwxrwx   1 user group     5 Mar  3 10:00 link -> target\r\n"
      "01-02-24  03:04PM       <DIR>          Old Site\r\n01-02-24  03:04PM                  99 index.htm\r\n");
  ASSERT_EQ(list.size(), 5u);
  EXPECT_TRUE(list[0].IsFolder);
  EXPECT_EQ(list[1].Name, "my photo.jpg");
  EXPECT_EQ(list[1].Size, 52000);
  EXPECT_EQ(list[2].Name, "link");
  EXPECT_EQ(list[3].Name, "Old Site");
  EXPECT_TRUE(list[3].IsFolder);
  EXPECT_EQ(list[4].Size, 99);
}

TEST(PublishList, PathsCompareExactly) {
  std::vector<std::string> list = {"/p/A.JPG"};
  // Paths compare exactly, case included. The new entry is appended and its index 1 is returned.
  EXPECT_EQ(AddToPublishList(list, {"/p/a.jpg"}), 1) << "a different file on Linux";
  EXPECT_EQ(AddToPublishList(list, {"/p/A.JPG"}), 0) << "already listed: selected, not added";
  EXPECT_EQ(list.size(), 2u);
}

TEST(PublishList, RemoveAsksAndSelectsThePreviousEntry) {
  std::vector<std::string> list = {"a", "b", "c"};
  ScriptedPrompter ask;
  // Tracing: No on "b" keeps the list and returns 1. Yes on index 1 removes "b" and returns 0. Yes
  // on index 0 of a, c removes "a" and returns 0. The -1 call asks nothing and returns -1.
  ask.YesNoAnswers = {false, true, true};
  EXPECT_EQ(RemoveFromPublishList(list, 1, ask), 1);
  EXPECT_EQ(list.size(), 3u);
  EXPECT_EQ(ask.Shown[0].Text, "Do you really want to delete \"b\" from the publish list?");
  EXPECT_EQ(RemoveFromPublishList(list, 1, ask), 0);
  EXPECT_EQ(RemoveFromPublishList(list, 0, ask), 0);
  EXPECT_EQ(list, std::vector<std::string>{"c"});
  EXPECT_EQ(RemoveFromPublishList(list, -1, ask), -1);
}

}  // namespace
}  // namespace pictaro
