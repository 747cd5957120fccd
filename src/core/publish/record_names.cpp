/*
 * Name rules shared by profile and firewall records: a key filter, the OK test, and a check that
 * shows its refusal through the Prompter. TakenRecordNames builds the list CheckRecordName
 * compares against, loading stored profiles or firewalls and dropping the edited record's name,
 * and SelectedFirewallStillExists rechecks a profile's firewall choice against the stored
 * definitions.
 */
#include "core/publish/record_names.h"

#include <algorithm>

#include "base/ascii.h"
#include "core/publish/firewall.h"
#include "core/publish/profile.h"
#include "core/util/name_checks.h"

namespace pictaro {

// The set holds the eight characters the name field drops as typed; every other character, control
// characters included, is accepted.
bool NameKeyAccepted(char c) { return std::string_view("\"*/:<>?\\").find(c) == std::string_view::npos; }

bool NameOkEnabled(std::string_view name) { return !Trim(name).empty(); }

bool CheckRecordName(TRecordKind kind, const std::string& name, const std::vector<std::string>& taken,
                     Prompter& ask) {
  bool profile = kind == TRecordKind::Profile;
  std::string caption = profile ? "Server Profile" : "New Firewall";
  if (HasInvalidNameChars(name)) {
    ask.ShowMessage(caption,
                    std::string("Sorry, a ") + (profile ? "profile" : "firewall") +
                        " name cannot contain any of the following characters:\r\n\\, /, :, *, ?, \", <, >",
                    PromptIcon::Information);
    return false;
  }
  // Comparison ignores ASCII letter case, so "Home" counts as taken when "HOME" is stored; the
  // name is not trimmed here.
  bool exists = std::any_of(taken.begin(), taken.end(), [&](const std::string& t) { return AsciiIEquals(t, name); });
  if (exists) {
    ask.ShowMessage(caption,
                    std::string(profile ? "The server profile name \"" : "The firewall name \"") + name +
                        "\" already exists. Please select another name.",
                    PromptIcon::Information);
    return false;
  }
  return true;
}

bool SelectedFirewallStillExists(const std::string& selected, Prompter& ask) {
  // Empty and "(None)" both mean no firewall, so only a real name is looked up.
  if (selected.empty() || selected == "(None)" || FirewallExists(selected)) return true;
  ask.ShowMessage("Firewall Changed",
                  "The profile for the selected firewall was removed, therefore the firewall setting has been changed "
                  "to none.",
                  PromptIcon::Warning);
  return false;
}

std::vector<std::string> TakenRecordNames(TRecordKind kind, const std::string& except) {
  std::vector<std::string> names;
  if (kind == TRecordKind::Profile) LoadProfilesIntoStringList(names);
  else ListFirewalls(names);
  if (!except.empty())
    std::erase_if(names, [&](const std::string& n) { return AsciiIEquals(n, except); });
  return names;
}

}  // namespace pictaro
