/*
 * Backs the firewall dialog. Names lists the records, Selected indexes into it, working_ holds the
 * selected record, and Controls mirrors its fields for display. Whenever the selection changes, a
 * record is added or the dialog closes, StoreShown copies Controls into working_ and saves it. The
 * next record is then loaded into working_ and Controls.
 */
#include "core/publish/firewall_editor.h"

#include "base/ascii.h"
#include "base/file_error.h"
#include "core/publish/record_names.h"
#include "core/settings/enum_member.h"

namespace pictaro {

TFirewallEditor::TFirewallEditor(Prompter& ask) : ask_(ask) { ListFirewalls(Names); }

void TFirewallEditor::Show(const std::string& givenName) {
  // With no match the first entry is chosen; the loop runs to the end, so the last
  // case-insensitive match wins.
  int index = Names.empty() ? -1 : 0;
  for (std::size_t i = 0; i < Names.size(); ++i)
    if (AsciiIEquals(Names[i], givenName)) index = static_cast<int>(i);
  Select(index);
}

void TFirewallEditor::Select(int index) {
  // An index out of range clears the selection and neither stores nor loads anything.
  Selected = index >= 0 && index < static_cast<int>(Names.size()) ? index : -1;
  if (Selected < 0) return;
  // The shown record is saved before working_ is reloaded with the new one.
  StoreShown();
  LoadSelected();
}

void TFirewallEditor::StoreShown() {
  // Before the first load there is nothing to save.
  if (!working_) return;
  TFirewall& f = *working_;
  f.FirewallType = FromStoredNumber<TFirewallType>(Controls.TypeIndex);
  f.Shared = Controls.Shared;
  f.ProxyServer = Controls.ProxyServer;
  f.SocksServer = Controls.SocksServer;
  f.SocksPort = Controls.Port;
  f.SocksUserCode = Controls.UserCode;
  f.SocksPassword = Controls.Password;
  f.SavePassword = Controls.SavePassword;
  f.Comment = Controls.Comment;
  try {
    // Saved under its own name, with no rename. A write error is reported to the user rather than
    // thrown, and the values stay in working_.
    f.Save(f.FirewallName);
  } catch (const FileError& e) {
    ask_.ShowMessage("Firewall Properties",
                     "The firewall \"" + f.FirewallName + "\" could not be stored in " + e.Path() + ": " + e.Reason(),
                     PromptIcon::Error);
  }
}

void TFirewallEditor::ControlsFromWorking() {
  const TFirewall& f = *working_;
  Controls = TFirewallControls{StoredNumber(f.FirewallType),
                               f.Shared,
                               f.ProxyServer,
                               f.SocksServer,
                               f.SocksPort,
                               f.SocksUserCode,
                               f.SocksPassword,
                               f.SavePassword,
                               f.Comment};
}

void TFirewallEditor::LoadSelected() {
  if (!working_) working_.emplace();
  working_->Load(Names[static_cast<std::size_t>(Selected)]);
  ControlsFromWorking();
}

bool TFirewallEditor::Add(const std::optional<std::string>& name) {
  // A cancelled input box, or a name NameOkEnabled refuses, adds nothing.
  if (!name || !NameOkEnabled(*name)) return false;
  if (!CheckRecordName(TRecordKind::Firewall, *name, Names, ask_)) return false;
  // Saves the previously shown record before working_ is reused for the new one.
  StoreShown();
  if (!working_) working_.emplace();
  working_->Reset();
  working_->FirewallName = *name;
  ControlsFromWorking();
  // Writes the new record's defaults to the store so that LoadSelected can read it back like any
  // other record.
  StoreShown();
  Names.push_back(*name);
  Selected = static_cast<int>(Names.size()) - 1;
  LoadSelected();
  return true;
}

bool TFirewallEditor::Remove() {
  if (!working_ || Selected < 0) return false;
  std::string name = working_->FirewallName;
  if (!ask_.AskYesNo("Delete Firewall Profile?", "Are you sure you wish to permanently delete \"" + name + "\"?",
                     PromptIcon::Question))
    return false;
  try {
    working_->Delete(name);
  } catch (const FileError& e) {
    ask_.ShowMessage("Firewall Properties", "The firewall \"" + name + "\" could not be removed from " + e.Path() +
                                                ": " + e.Reason(), PromptIcon::Error);
    return false;
  }
  // working_ is cleared first so that Select(0)'s StoreShown does not save the deleted record
  // again.
  working_.reset();
  Names.erase(Names.begin() + Selected);
  Selected = -1;
  Controls = TFirewallControls{};
  // An empty list leaves nothing selected and the controls blank.
  if (!Names.empty()) Select(0);
  return true;
}

// Closing keeps whatever the controls show by saving it.
void TFirewallEditor::Close() { StoreShown(); }

}  // namespace pictaro
