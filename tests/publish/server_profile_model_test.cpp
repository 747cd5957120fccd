// The "Server Profile" dialog's rules without its window: the fields each
// protocol uses, the port that follows a protocol change, the names a
// profile may not take in adding and editing, the checks of OK and the
// firewall choice.
#include <gtest/gtest.h>

#include "core/publish/firewall.h"
#include "core/publish/protocol.h"
#include "core/publish/server_profile_model.h"
#include "core/settings/enum_member.h"
#include "support/scripted_prompter.h"
#include "support/test_env.h"

namespace pictaro {
namespace {

using test::ScriptedPrompter;

// Builds a profile with only a name and a protocol set, and every other field as TProfile's
// constructor leaves it, so each test varies just these two.
TProfile Named(const std::string& name, TFtpProtocol protocol = TFtpProtocol::Ftp) {
  TProfile p;
  p.ProfileName = name;
  p.Protocol = protocol;
  return p;
}

// Each case is checked twice: once after Load in Edit mode and once after PickProtocol in Add
// mode. Both ways of setting the protocol must agree on which fields are enabled.
TEST(ServerProfileModel, EachProtocolEnablesItsFields) {
  struct Case {
    TFtpProtocol protocol;
    bool keyFile, fingerprint;
  } cases[] = {
      {TFtpProtocol::Ftp, false, false},
      {TFtpProtocol::FtpsExplicit, false, true},
      {TFtpProtocol::FtpsImplicit, false, true},
      {TFtpProtocol::Sftp, true, true},
      {FromStoredNumber<TFtpProtocol>(7), false, false},  // a number this version does not know
  };
  // A fresh pair of models per case keeps one case's protocol from becoming the starting point of
  // the next, since PickProtocol depends on the protocol it leaves.
  for (const auto& c : cases) {
    TServerProfileModel loaded(TProfileDialogMode::Edit, {});
    loaded.Load(Named("p", c.protocol));
    // The protocol name streamed after each expectation tells which case failed.
    EXPECT_EQ(loaded.KeyFileEnabled(), c.keyFile) << ProtocolName(c.protocol);
    EXPECT_EQ(loaded.FingerprintEnabled(), c.fingerprint) << ProtocolName(c.protocol);
    TServerProfileModel picked(TProfileDialogMode::Add, {});
    // "21" is passed as the port currently shown. Only the enabled fields are checked here, not
    // the port returned.
    picked.PickProtocol(c.protocol, "21");
    EXPECT_EQ(picked.KeyFileEnabled(), c.keyFile) << ProtocolName(c.protocol);
    EXPECT_EQ(picked.FingerprintEnabled(), c.fingerprint) << ProtocolName(c.protocol);
  }
}

// The port returned is the new protocol's default when the shown port is empty or equals the
// default of the protocol being left. Any other port is returned unchanged.
TEST(ServerProfileModel, PortFollowsTheProtocolUntilTheUserChoosesOne) {
  TServerProfileModel m(TProfileDialogMode::Add, {});
  // From a fresh Add model, the shown 21 is replaced by Sftp's 22, and the model's protocol
  // becomes Sftp.
  EXPECT_EQ(m.PickProtocol(TFtpProtocol::Sftp, "21"), "22");
  EXPECT_EQ(m.Protocol(), TFtpProtocol::Sftp);
  // 22 is the default of the Sftp just picked, so it gives way to 990.
  EXPECT_EQ(m.PickProtocol(TFtpProtocol::FtpsImplicit, "22"), "990");
  EXPECT_EQ(m.PickProtocol(TFtpProtocol::FtpsExplicit, "8990"), "8990") << "a port of the user's own stays";
  EXPECT_EQ(m.PickProtocol(TFtpProtocol::Sftp, ""), "22");

  // The protocol of a loaded profile is the one a later change starts from:
  // its own port stays when it is not that protocol's default.
  TServerProfileModel e(TProfileDialogMode::Edit, {});
  // Load sets the protocol the next PickProtocol starts from. So 22 counts as Sftp's default and
  // is replaced by Ftp's 21.
  e.Load(Named("s", TFtpProtocol::Sftp));
  EXPECT_EQ(e.PickProtocol(TFtpProtocol::Ftp, "22"), "21");
  // Loading again puts the starting protocol back to Sftp, since the pick before moved it to Ftp.
  // 2222 is no default, so it stays.
  e.Load(Named("s", TFtpProtocol::Sftp));
  EXPECT_EQ(e.PickProtocol(TFtpProtocol::Ftp, "2222"), "2222");
}

// In Add mode every existing name is taken, even the one just loaded. In Edit mode the loaded
// profile's own name, compared without letter case, is dropped from the taken list.
TEST(ServerProfileModel, EditingMayKeepItsOwnNameInAnyCaseButNotTakeAnother) {
  std::vector<std::string> names = {"Home Site", "Other"};
  TServerProfileModel add(TProfileDialogMode::Add, names);
  add.Load(Named("Other"));
  EXPECT_EQ(add.TakenNames(), names) << "a new profile takes none of the names";
  ScriptedPrompter ask;
  // Names are compared without letter case, so "OTHER" collides with "Other", and the refusal is
  // shown as exactly one prompt.
  EXPECT_FALSE(add.CheckName("OTHER", ask));
  ASSERT_EQ(ask.Shown.size(), 1u);
  EXPECT_EQ(ask.Shown[0].Caption, "Server Profile");
  EXPECT_EQ(ask.Shown[0].Text, "The server profile name \"OTHER\" already exists. Please select another name.");

  TServerProfileModel edit(TProfileDialogMode::Edit, names);
  edit.Load(Named("Other"));
  EXPECT_EQ(edit.TakenNames(), std::vector<std::string>{"Home Site"});
  ScriptedPrompter quiet;
  // Accepted names show nothing, so the silent prompter must still be empty after both checks.
  EXPECT_TRUE(edit.CheckName("other", quiet));
  EXPECT_TRUE(edit.CheckName("Renamed", quiet));
  EXPECT_TRUE(quiet.Shown.empty());
  EXPECT_FALSE(edit.CheckName("home SITE", quiet));
  // A name holding '|' is refused with a message of its own, which makes two shown messages in
  // all.
  EXPECT_FALSE(edit.CheckName("a|b", quiet));
  EXPECT_EQ(quiet.Shown.size(), 2u);
}

// CheckOk stops at the first check that fails, in the order blank name, taken name, fingerprint. A
// blank name is refused without any message, and an empty fingerprint passes.
TEST(ServerProfileModel, OkChecksTheNameFirstThenTheFingerprint) {
  // 64 hex digits, the length of a SHA-256 digest written in hex.
  const std::string hex(64, 'a');
  struct Case {
    std::string name, fingerprint;
    TProfileRefusal refusal;
    std::string message;  // the start of the one message shown, "" for none
  } cases[] = {
      {"", "not a fingerprint", TProfileRefusal::Blank, ""},
      {"Taken", "not a fingerprint", TProfileRefusal::Name, "The server profile name \"Taken\" already exists."},
      {"new", "not a fingerprint", TProfileRefusal::Fingerprint, "\"not a fingerprint\" is not a SHA-256 fingerprint"},
      {"new", "sha256 Fingerprint=" + hex, TProfileRefusal::None, ""},
      {"new", "SHA256:" + std::string(43, 'A'), TProfileRefusal::None, ""},
      {"new", "", TProfileRefusal::None, ""},
  };
  // The taken list holds "taken" in lower case, so the "Taken" case exercises matching that
  // ignores letter case.
  TServerProfileModel m(TProfileDialogMode::Add, {"taken"});
  for (const auto& c : cases) {
    ScriptedPrompter ask;
    EXPECT_EQ(m.CheckOk(c.name, c.fingerprint, ask), c.refusal) << c.name << " / " << c.fingerprint;
    if (c.message.empty()) {
      EXPECT_TRUE(ask.Shown.empty()) << c.name << " / " << c.fingerprint;
    } else {
      ASSERT_EQ(ask.Shown.size(), 1u) << c.name << " / " << c.fingerprint;
      // Only the start of the message is compared, so the explanation after it can change without
      // breaking the test.
      EXPECT_EQ(ask.Shown[0].Text.substr(0, c.message.size()), c.message);
    }
  }
  // StoredFingerprint turns the "sha256 Fingerprint=" hex form into upper-case pairs joined by
  // colons. Text that is no fingerprint is stored as empty.
  EXPECT_EQ(TServerProfileModel::StoredFingerprint("sha256 Fingerprint=" + hex).substr(0, 6), "AA:AA:");
  EXPECT_EQ(TServerProfileModel::StoredFingerprint("not a fingerprint"), "");
}

// StoredFirewall is the trimmed text the profile keeps, and ChosenFirewall is the definition to
// use. Only "(None)" picked at index 0, or typed over it there, chooses nothing. At another index,
// "(None)" is an ordinary definition name.
TEST(ServerProfileModel, FirewallChoiceStoresNoneOnlyForTheNoneEntry) {
  struct Case {
    std::string text;
    int index;
    std::string stored, chosen;
  } cases[] = {
      {"(None)", 0, "", ""},
      {"", -1, "", ""},
      {"Office", 1, "Office", "Office"},
      {" Office ", 0, "Office", "Office"},  // typed over the first entry
      {" (None) ", 0, "(None)", ""},        // typed: stored as typed, no choice for the editor
      {"(None)", 2, "(None)", "(None)"},    // a definition of that name
  };
  // The text and index are streamed with each failure to name the case.
  for (const auto& c : cases) {
    EXPECT_EQ(TServerProfileModel::StoredFirewall(c.text, c.index), c.stored) << c.text << " " << c.index;
    EXPECT_EQ(TServerProfileModel::ChosenFirewall(c.text, c.index), c.chosen) << c.text << " " << c.index;
  }
}

// FirewallChoices reads the stored definitions. The config folder is pointed at an empty temporary
// directory and the keyring is turned off, so no real settings take part.
TEST(ServerProfileModel, FirewallChoicesListTheStoredDefinitionsAfterNone) {
  test::TempDir dir;
  test::ScopedEnv config{"PICTARO_CONFIG_DIR", dir.Path().c_str()};
  test::ScopedEnv keyring{"PICTARO_KEYRING", "0"};
  // With nothing stored, the list is "(None)" alone, and any name selects index 0.
  auto empty = TServerProfileModel::FirewallChoices("Office");
  EXPECT_EQ(empty.Items, std::vector<std::string>{"(None)"});
  EXPECT_EQ(empty.Selected, 0);
  TFirewall f;
  f.Save("Office");
  f.Save("Spare");
  // Saved definitions follow "(None)" in the order saved here, and "SPARE" finds "Spare" at index
  // 2.
  auto choices = TServerProfileModel::FirewallChoices("SPARE");
  EXPECT_EQ(choices.Items, (std::vector<std::string>{"(None)", "Office", "Spare"}));
  EXPECT_EQ(choices.Selected, 2) << "letter case ignored";
  // A name with no definition, and the empty name, both fall back to index 0, the "(None)" entry.
  EXPECT_EQ(TServerProfileModel::FirewallChoices("Gone").Selected, 0);
  EXPECT_EQ(TServerProfileModel::FirewallChoices("").Selected, 0);
}

}  // namespace
}  // namespace pictaro
