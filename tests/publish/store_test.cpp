// The record store, scrambling, and the stored form of profiles and firewalls.
#include <csignal>
#include <filesystem>
#include <set>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include "base/file_error.h"
#include "core/publish/crypto_fix.h"
#include "core/publish/firewall.h"
#include "core/publish/profile.h"
#include "core/publish/reg_store.h"
#include "core/publish/store_keys.h"
#include "core/settings/settings_warnings.h"
#include "support/test_env.h"

namespace pictaro {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// A settings folder of the test's own, and no keyring, so the scrambled
// fallback is what is tested here.
struct StoreFixture : ::testing::Test {
  // Each test gets its own temporary folder. The ScopedEnv members are declared after it because
  // they use its path, and members are initialised in declaration order.
  TempDir dir;
  test::ScopedEnv config{"PICTARO_CONFIG_DIR", dir.Path().c_str()};
  test::ScopedEnv keyring{"PICTARO_KEYRING", "0"};
  // These are the two files the stores write into that folder. Tests read and write them directly
  // to check the stored form.
  std::string profiles = dir / "Profiles.ini";
  std::string firewalls = dir / "Firewalls.ini";
};

// Texts that the INI syntax would mangle if written as they are.
const std::vector<std::string> kOddTexts = {
    "plain",       " leading",     "trailing ",   "  both  ",     "with]bracket", "[section]", "a=b",
    ";comment",    "#hash",        "50% off %41", "Grüße 日本",   "tab\there",    "",          "\t",
    "back\\slash", "semi;colon=x", "quote\"s",
};

// Every string field gets the same odd text, with a different suffix per field, so two swapped
// fields would fail. PassiveMode and Timeout are set away from their defaults of on and 60, so a
// value that was not stored would show.
TEST_F(StoreFixture, EveryProfileFieldRoundTrips) {
  for (const auto& text : kOddTexts) {
    TProfile p;
    p.HostName = text;
    p.HostDirName = text + "/dir";
    p.Password = text + "!pw!";
    p.Port = text.empty() ? "2121" : text;
    p.Username = text + "user";
    p.Comment = text;
    p.Firewall = text;
    p.PassiveMode = false;
    p.Timeout = 17;
    // Every round overwrites the same record, so each Load sees the latest save.
    p.Save("server");
    TProfile q;
    q.Load("server");
    EXPECT_EQ(q.ProfileName, "server");
    EXPECT_EQ(q.HostName, p.HostName) << "[" << text << "]";
    EXPECT_EQ(q.HostDirName, p.HostDirName);
    EXPECT_EQ(q.Password, p.Password);
    EXPECT_EQ(q.Port, p.Port);
    EXPECT_EQ(q.Username, p.Username);
    EXPECT_EQ(q.Comment, p.Comment);
    EXPECT_EQ(q.Firewall, p.Firewall);
    EXPECT_FALSE(q.PassiveMode);
    EXPECT_EQ(q.Timeout, 17);
  }
  // The marker holds '!', which the scrambled (URL-safe Base64) text never does.
  EXPECT_EQ(ReadFile(profiles).find("!pw!"), std::string::npos) << "passwords are stored scrambled";
}

// SavePassword is on, so SocksPassword is stored and read back. Shared off and SocksPort 1081
// differ from the values read when these keys are missing (on and 60), so a lost value would show.
TEST_F(StoreFixture, EveryFirewallFieldRoundTrips) {
  for (const auto& text : kOddTexts) {
    TFirewall f;
    f.Comment = text;
    f.ProxyServer = text + "proxy";
    f.SocksPassword = text + "pw";
    f.SocksServer = text + "socks";
    f.SocksUserCode = text + "user";
    f.SavePassword = true;
    f.Shared = false;
    f.FirewallType = TFirewallType::Socks5;
    f.SocksPort = 1081;
    f.Save("office");
    TFirewall g;
    g.Load("office");
    EXPECT_EQ(g.FirewallName, "office");
    EXPECT_EQ(g.Comment, f.Comment) << "[" << text << "]";
    EXPECT_EQ(g.ProxyServer, f.ProxyServer);
    EXPECT_EQ(g.SocksPassword, f.SocksPassword);
    EXPECT_EQ(g.SocksServer, f.SocksServer);
    EXPECT_EQ(g.SocksUserCode, f.SocksUserCode);
    EXPECT_TRUE(g.SavePassword);
    EXPECT_FALSE(g.Shared);
    EXPECT_EQ(g.FirewallType, TFirewallType::Socks5);
    EXPECT_EQ(g.SocksPort, 1081);
  }
}

// Record names take the odd texts too, all but the empty one. Each record gets a numbered host, so
// a lookup that lands on the wrong record shows.
TEST_F(StoreFixture, OddRecordNamesRoundTripAndStayApart) {
  std::vector<std::string> names;
  for (const auto& t : kOddTexts)
    if (!t.empty()) names.push_back(t);
  for (std::size_t i = 0; i < names.size(); ++i) {
    TProfile p;
    p.HostName = "host" + std::to_string(i);
    p.Save(names[i]);
  }
  std::vector<std::string> listed;
  LoadProfilesIntoStringList(listed);
  // The listing keeps the order of saving and the names as spelled.
  EXPECT_EQ(listed, names);
  for (std::size_t i = 0; i < names.size(); ++i) {
    TProfile p;
    p.Load(names[i]);
    EXPECT_EQ(p.HostName, "host" + std::to_string(i)) << "[" << names[i] << "]";
  }
  // Non-ASCII bytes do not appear raw in a section header.
  EXPECT_EQ(ReadFile(profiles).find("[Grüße"), std::string::npos);
}

// Both files can hold scrambled passwords. Each must come out with mode 0600, readable and
// writable by its owner only.
TEST_F(StoreFixture, FilesAreOwnerOnly) {
  TProfile().Save("a");
  TFirewall().Save("b");
  for (const auto& f : {profiles, firewalls}) {
    struct stat st {};
    ASSERT_EQ(::stat(f.c_str(), &st), 0) << f;
    // Masking with 0777 drops the file-type bits of st_mode, leaving only the permission bits to
    // compare.
    EXPECT_EQ(st.st_mode & 0777, 0600u) << f;
  }
}

// A default TProfile saved under its own name writes a new profile's values, and makes it the
// CurrentServer.
TEST_F(StoreFixture, NewProfileIsStoredWithItsDesignedValues) {
  TProfile p;
  p.Save(p.ProfileName);
  std::string text = ReadFile(profiles);
  // "Password=S1." shows that the empty password is written as well, with the prefix every
  // scrambled value carries.
  for (const char* line : {"CurrentServer=Untitled", "[Untitled]", "ItemName=Untitled", "Port=21", "PassiveMode=1",
                           "Timeout=60", "Password=S1."})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  // The empty password is stored too, scrambled.
  TProfile q;
  q.Load("Untitled");
  EXPECT_EQ(q.Password, "");
}

// The hand-written files give one key per record. Every other key is missing and must read its
// default.
TEST_F(StoreFixture, MissingValuesReadTheirStoredFormDefaults) {
  WriteFile(profiles, "[bare]\nHostName=h\n");
  WriteFile(firewalls, "[fw]\nComment=c\n");
  TProfile p;
  p.Load("bare");
  EXPECT_EQ(p.HostName, "h");
  EXPECT_TRUE(p.PassiveMode);  // missing: its documented default, on, as for a new profile
  EXPECT_EQ(p.Port, "21");
  EXPECT_EQ(p.Timeout, 60);
  EXPECT_EQ(p.Password, "");
  TFirewall f;
  f.Load("fw");
  // A missing SocksPort reads 60, and Shared reads on, as the expectations below set out.
  EXPECT_EQ(f.SocksPort, 60);
  EXPECT_FALSE(f.SavePassword);
  EXPECT_TRUE(f.Shared);
  EXPECT_EQ(f.FirewallType, TFirewallType::Proxy);
  // The FirewallName falls back to the section name used in Load.
  EXPECT_EQ(f.FirewallName, "fw");  // no ItemName: the name it was loaded by
}

// Timeout is read as a decimal number only. A hex prefix or trailing letters make the whole value
// invalid, so it reads the default 60. Spaces around a signed number are accepted, so " -5 " gives
// -5.
TEST_F(StoreFixture, NumbersAreDecimalOnly) {
  WriteFile(profiles, "[p]\nTimeout=0x10\n[q]\nTimeout=12abc\n[r]\nTimeout= -5 \n");
  TProfile p;
  p.Load("p");
  EXPECT_EQ(p.Timeout, 60);
  // One object serves all three reads. Each Load replaces Timeout instead of keeping the value
  // from the record before.
  p.Load("q");
  EXPECT_EQ(p.Timeout, 60);
  p.Load("r");
  EXPECT_EQ(p.Timeout, -5);
}

// LoadProfilesIntoStringList returns the index of the current server in the listed names, matched
// without letter case, or -1 when it names no record. After the two saves, "Two" is current at
// index 1.
TEST_F(StoreFixture, CurrentServerFollowsLoadAndSaveButNotDelete) {
  TProfile p;
  p.Save("one");
  p.Save("Two");
  std::vector<std::string> list;
  EXPECT_EQ(LoadProfilesIntoStringList(list), 1);
  // Load makes the name, spelled as in the call, the current server.
  p.Load("ONE");
  EXPECT_EQ(CurrentServerName(), "ONE");
  EXPECT_EQ(LoadProfilesIntoStringList(list), 0);  // case ignored
  // Delete removes the record but leaves CurrentServer naming it, so the list no longer finds it
  // and returns -1.
  p.Delete("one");
  EXPECT_EQ(CurrentServerName(), "ONE");
  EXPECT_EQ(LoadProfilesIntoStringList(list), -1);
  EXPECT_EQ(list, std::vector<std::string>{"Two"});
  EXPECT_EQ(p.ProfileName, "Untitled");  // Delete resets
}

// Saving "SITE" overwrites "Site", because record names match without case. In the two-argument
// Save the second name is the old record, which is removed.
TEST_F(StoreFixture, NamesDifferingInCaseAreOneRecordAndRenameRemovesTheOld) {
  TProfile p;
  p.HostName = "first";
  p.Save("Site");
  p.HostName = "second";
  p.Save("SITE");
  std::vector<std::string> list;
  LoadProfilesIntoStringList(list);
  EXPECT_EQ(list.size(), 1u);
  p.Load("site");
  EXPECT_EQ(p.HostName, "second");
  p.Save("Renamed", "Site");
  LoadProfilesIntoStringList(list);
  EXPECT_EQ(list, std::vector<std::string>{"Renamed"});
  p.Save("renamed", "Renamed");  // a change of letter case only takes the new spelling
  LoadProfilesIntoStringList(list);
  EXPECT_EQ(list, std::vector<std::string>{"renamed"});
}

// A load and save must write back lines the store does not know, here a leading comment and an
// unknown key.
TEST_F(StoreFixture, ForeignLinesSurviveAndEraseOfNothingChangesNothing) {
  WriteFile(profiles, "; written by hand\nCurrentServer=x\n\n[x]\nHostName=h\nExtra=kept\n");
  TProfile p;
  p.Load("x");
  p.Save("x");
  std::string text = ReadFile(profiles);
  EXPECT_NE(text.find("; written by hand"), std::string::npos);
  EXPECT_NE(text.find("Extra=kept"), std::string::npos);
  // Erasing an empty or absent section and then flushing must leave the file exactly as it was,
  // byte for byte.
  TRegStore store(ProfilesKey);
  store.EraseSection("");
  store.EraseSection("missing");
  store.Flush();
  EXPECT_EQ(ReadFile(profiles), text);
}

// A Save that fails part way must leave the old file as it was and no temporary file beside it.
// The failure is forced through RLIMIT_FSIZE.
TEST_F(StoreFixture, FailedWriteLeavesThePreviousFileIntact) {
  TProfile p;
  p.HostName = "good";
  p.Save("site");
  std::string before = ReadFile(profiles);
  // A file-size limit makes the write of the new file fail part way.
  rlimit old{};
  ::getrlimit(RLIMIT_FSIZE, &old);
  // Going past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default. Ignoring the signal
  // makes the write return an error instead.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit tiny = old;
  // 16 bytes is less than the 200-character host name alone, so writing the new file must fail.
  tiny.rlim_cur = 16;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
  p.HostName = std::string(200, 'x');
  bool threw = false;
  try {
    p.Save("site");
  } catch (const FileError& e) {
    threw = true;
    // The FileError must name the profiles file itself.
    EXPECT_EQ(e.Path(), profiles);
  }
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_TRUE(threw);
  EXPECT_EQ(ReadFile(profiles), before);
  std::size_t files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
    if (e.path().filename() != ".pictaro-settings.lock") ++files;
  EXPECT_EQ(files, 1u) << "no temporary file is left behind";
}

// With SavePassword off, SocksPassword is written as the scrambled empty text. Reading it back
// gives an empty password that is not marked unavailable.
TEST_F(StoreFixture, PasswordIsNotStoredWhenSavePasswordIsOff) {
  TFirewall f;
  f.SocksUserCode = "me";
  f.SocksPassword = "hunter2";
  f.SavePassword = false;
  f.Save("fw");
  TFirewall g;
  g.Load("fw");
  EXPECT_EQ(g.SocksPassword, "");
  EXPECT_FALSE(g.PasswordUnavailable);
  TRegStore store(FirewallsKey);
  EXPECT_EQ(UnscrambleText(store.ReadText("fw", "SocksPassword", "")), "") << "the empty text is stored";
}

// CryptoFix scrambles with 1 and unscrambles with 0. Every printable ASCII character, alone and
// all in one text, must round-trip, as must non-ASCII and a 300-character text.
TEST(Scramble, RoundTripsEveryPrintableText) {
  std::vector<std::string> texts = {"", " ", "a", "päss wörd €", std::string(300, 'z')};
  std::string all;
  for (int c = 32; c < 127; ++c) all += static_cast<char>(c);
  texts.push_back(all);
  for (int c = 32; c < 127; ++c) texts.push_back(std::string(1, static_cast<char>(c)) + "x");
  std::string key(ScrambleKey);
  for (const auto& t : texts) {
    std::string s = CryptoFix(t, key, 1);
    EXPECT_EQ(CryptoFix(s, key, 0), t);
    EXPECT_FALSE(s.empty());
    // Scrambled text stays within printable ASCII and holds no space, so it fits in one INI value.
    for (char c : s) EXPECT_TRUE(c > 32 && c < 127) << "printable, one word: " << s;
    if (t.size() >= 8) {  // shorter texts may turn up in any text by chance
      EXPECT_EQ(s.find(t), std::string::npos);
    }
  }
  // Even one-character texts that differ must scramble differently.
  EXPECT_NE(CryptoFix("a", key, 1), CryptoFix("b", key, 1));
}

// For a wrong key, a changed character, or text that was never scrambled, TryUnscramble returns
// false and CryptoFix gives the empty string.
TEST(Scramble, WrongKeyOrChangedTextGivesNothing) {
  std::string s = CryptoFix("secret", ScrambleKey, 1);
  std::string clear;
  EXPECT_FALSE(TryUnscramble(s, "another key", &clear));
  EXPECT_EQ(CryptoFix(s, "another key", 0), "");
  std::string changed = s;
  // Setting the second-to-last character to 'A', or to 'B' when it already is 'A', always changes
  // the text.
  changed[changed.size() - 2] = changed[changed.size() - 2] == 'A' ? 'B' : 'A';
  EXPECT_FALSE(TryUnscramble(changed, ScrambleKey, &clear));
  EXPECT_EQ(CryptoFix("not scrambled at all", ScrambleKey, 0), "");
  EXPECT_TRUE(TryUnscramble(s, ScrambleKey, &clear));
  EXPECT_EQ(clear, "secret");
}

// ScrambleText uses the ScrambleKey entry of [Publish] in KSPictaro.ini when one is there, and
// UnscrambleText reads the same key, so text scrambled with the own key unscrambles with it
// directly.
TEST_F(StoreFixture, KeyTextIsASetting) {
  std::string withDefault = ScrambleText("pw");
  WriteFile(dir / "KSPictaro.ini", "[Publish]\nScrambleKey=my own key\n");
  std::string withOwn = ScrambleText("pw");
  EXPECT_NE(withOwn, withDefault);
  EXPECT_EQ(UnscrambleText(withOwn), "pw");
  EXPECT_EQ(CryptoFix(withOwn, "my own key", 0), "pw");
}

// Each write draws a new nonce, so a glance at the files does not tell which
// records share a password; values written by the earlier deterministic form
// (this literal) still read.
TEST_F(StoreFixture, EqualPasswordsLookDifferentOnDiskAndOldValuesStillRead) {
  EXPECT_EQ(UnscrambleText("S1.0qbenRiZg3pOBu41NRVACbpuzm7c1ELgjDyefcP_PqBRjI8JJfHL7nrzsrKrwEY5Wyq0syw"), "old pässword");
  EXPECT_NE(ScrambleText("same"), ScrambleText("same"));
  TProfile p;
  p.Password = "same";
  p.Save("one");
  p.Save("two");
  TFirewall f;
  f.SocksPassword = "same";
  f.Save("fw1");
  f.Save("fw2");
  // TRegStore returns the raw stored texts. A set of size four shows that all four differ, while
  // each still unscrambles to "same".
  TRegStore ps(ProfilesKey), fs(FirewallsKey);
  std::set<std::string> stored = {ps.ReadText("one", "Password", ""), ps.ReadText("two", "Password", ""),
                                  fs.ReadText("fw1", "SocksPassword", ""), fs.ReadText("fw2", "SocksPassword", "")};
  EXPECT_EQ(stored.size(), 4u) << "four writes of one password give four texts";
  for (const auto& text : stored) EXPECT_EQ(UnscrambleText(text), "same");

  // A profile stored by the earlier form reads, and is rewritten in the new one.
  WriteFile(profiles, "[old]\nItemName=old\nPassword=S1.MIPqsDc9njkzEnKvb3u2n57_O0_Vj66ig-HBHsHVOnP89UFjbHZaYWkrxUqqNxk\n");
  TProfile q;
  q.Read("old");
  EXPECT_EQ(q.Password, "hunter2");
  EXPECT_FALSE(q.PasswordUnavailable);
}

// A password value cut short (a file truncated by a full disk) or changed is
// reported with the record's name and counts as unavailable, not as an
// empty password.
TEST_F(StoreFixture, UndecodablePasswordIsReportedNotTakenAsEmpty) {
  // While it exists, the sink collects every settings warning raised, so their number and text can
  // be checked.
  std::vector<std::string> warnings;
  TScopedSettingsWarningSink sink([&](const std::string& w) { warnings.push_back(w); });
  std::string good = ScrambleText("secret");
  // Half of a valid scrambled value stands for a value cut short. The [empty] record has a
  // Password key that is present but empty.
  WriteFile(profiles, "[cut]\nItemName=cut\nHostName=h\nPassword=" + good.substr(0, good.size() / 2) +
                          "\n[empty]\nItemName=empty\nPassword=\n");
  // This value carries the prefix but holds '!', which URL-safe Base64 never uses.
  WriteFile(firewalls, "[fw]\nItemName=fw\nSavePassword=1\nSocksPassword=S1.notbase64!!\n");
  TProfile p;
  p.Read("cut");
  EXPECT_TRUE(p.PasswordUnavailable);
  EXPECT_EQ(p.Password, "");
  // Saving the record without typing a password again keeps the stored text.
  std::string cut = TRegStore(ProfilesKey).ReadText("cut", "Password", "");
  p.Comment = "edited";
  p.Save("cut");
  EXPECT_EQ(TRegStore(ProfilesKey).ReadText("cut", "Password", ""), cut);
  TProfile e;
  e.Read("empty");
  EXPECT_FALSE(e.PasswordUnavailable) << "an empty value is the empty password";
  TFirewall f;
  f.Load("fw");
  EXPECT_TRUE(f.PasswordUnavailable);
  // Only the two broken values warn, not the empty one. Each warning quotes its record name and
  // gives the path of its file.
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_NE(warnings[0].find("\"cut\""), std::string::npos) << warnings[0];
  EXPECT_NE(warnings[0].find(profiles), std::string::npos) << warnings[0];
  EXPECT_NE(warnings[1].find("\"fw\""), std::string::npos) << warnings[1];
  EXPECT_NE(warnings[1].find(firewalls), std::string::npos) << warnings[1];
}

}  // namespace
}  // namespace pictaro
