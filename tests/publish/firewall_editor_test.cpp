// The firewall editor's steps, without its window.
#include <gtest/gtest.h>

#include "core/publish/firewall_editor.h"
#include "core/settings/enum_member.h"
#include "support/scripted_prompter.h"
#include "support/test_env.h"

namespace pictaro {
namespace {

// Settings go under the temporary folder. ScriptedPrompter supplies the answers in YesNoAnswers
// and records each message in Shown.
struct EditorFixture : ::testing::Test {
  test::TempDir dir;
  test::ScopedEnv config{"PICTARO_CONFIG_DIR", dir.Path().c_str()};
  test::ScopedEnv keyring{"PICTARO_KEYRING", "0"};
  test::ScriptedPrompter ask;
};

TEST_F(EditorFixture, FirstDefinitionStartsWithTheDesignedValues) {
  TFirewallEditor editor(ask);
  // With no stored definitions, the group stays disabled until one is added.
  editor.Show("(None)");
  EXPECT_FALSE(editor.GroupEnabled());
  ASSERT_TRUE(editor.Add(std::string("office")));
  EXPECT_TRUE(editor.GroupEnabled());
  EXPECT_EQ(editor.Names, std::vector<std::string>{"office"});
  EXPECT_EQ(editor.Controls.TypeIndex, StoredNumber(TFirewallType::Proxy));
  EXPECT_TRUE(editor.Controls.Shared);
  EXPECT_TRUE(editor.Controls.SavePassword);
  EXPECT_EQ(editor.Controls.Port, 0);
  EXPECT_FALSE(TFirewallEditor::SocksFieldsEnabled(FromStoredNumber<TFirewallType>(editor.Controls.TypeIndex)));
  EXPECT_EQ(TFirewallEditor::ServerLabel(TFirewallType::Socks5), "Socks &Server");
  // Add saves at once, and the lookup ignores case.
  EXPECT_TRUE(FirewallExists("OFFICE"));
}

TEST_F(EditorFixture, SwitchingTheSelectionStoresTheShownDefinition) {
  TFirewall().Save("a");
  TFirewall().Save("b");
  TFirewallEditor editor(ask);
  editor.Show("B");
  EXPECT_EQ(editor.Selected, 1);
  editor.Controls.TypeIndex = StoredNumber(TFirewallType::Socks5);
  editor.Controls.Shared = false;
  // Selecting another entry first saves the shown controls into "b".
  editor.Select(0);
  TFirewall b;
  b.Load("b");
  EXPECT_EQ(b.FirewallType, TFirewallType::Socks5);
  EXPECT_FALSE(b.Shared);
  editor.Controls.Comment = "note";
  // Close saves the entry still shown.
  editor.Close();
  TFirewall a;
  a.Load("a");
  EXPECT_EQ(a.Comment, "note");
}

TEST_F(EditorFixture, NewNamesFollowTheNameRules) {
  TFirewall().Save("Gate");
  TFirewallEditor editor(ask);
  editor.Show("");
  // A case-only duplicate, a backslash, a cancelled prompt (nullopt) and a blank name are all
  // refused.
  EXPECT_FALSE(editor.Add(std::string("gate")));
  EXPECT_EQ(ask.Shown.back().Text, "The firewall name \"gate\" already exists. Please select another name.");
  EXPECT_FALSE(editor.Add(std::string("a\\b")));
  EXPECT_FALSE(editor.Add(std::nullopt));
  EXPECT_FALSE(editor.Add(std::string("  ")));
  EXPECT_EQ(editor.Names.size(), 1u);
}

TEST_F(EditorFixture, RemoveAsksAndSelectsTheFirstEntry) {
  TFirewall().Save("one");
  TFirewall().Save("two");
  TFirewallEditor editor(ask);
  editor.Show("two");
  ask.YesNoAnswers = {false, true};
  // The answers are used in order: No keeps "two", then Yes removes it and selects entry 0.
  EXPECT_FALSE(editor.Remove());
  EXPECT_EQ(ask.Shown.back().Text, "Are you sure you wish to permanently delete \"two\"?");
  EXPECT_EQ(ask.Shown.back().Caption, "Delete Firewall Profile?");
  EXPECT_TRUE(editor.Remove());
  EXPECT_EQ(editor.Names, std::vector<std::string>{"one"});
  EXPECT_EQ(editor.Selected, 0);
  EXPECT_FALSE(FirewallExists("two"));
  ask.YesNoAnswers = {true};
  // Removing the last definition disables the group.
  EXPECT_TRUE(editor.Remove());
  EXPECT_FALSE(editor.GroupEnabled());
}

}  // namespace
}  // namespace pictaro
