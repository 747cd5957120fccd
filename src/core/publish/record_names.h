#pragma once
// The name rules of server profiles and firewall definitions, shared by
// their dialogs and the command line.
#include <string>
#include <string_view>
#include <vector>

#include "core/prompter.h"

namespace pictaro {

enum class TRecordKind { Profile, Firewall };

// The key filter of a name field: false for the characters dropped when
// typed: " * / : < > ? and backslash.
bool NameKeyAccepted(char c);
// OK is enabled exactly when the name with surrounding blanks removed is
// not empty.
bool NameOkEnabled(std::string_view name);
// The check made when the name field is left and again at OK, in adding and
// in editing alike. `taken` are the names of the other records (in editing,
// without the record's own name). Shows the message and returns false when
// the name holds one of \ / : * ? " < > | or equals a taken name ignoring
// ASCII letter case; the dialog then empties the name and keeps the focus.
bool CheckRecordName(TRecordKind kind, const std::string& name, const std::vector<std::string>& taken,
                     Prompter& ask);
// The names of the stored records of a kind, without `except` (ASCII case
// ignored), for CheckRecordName when editing.
std::vector<std::string> TakenRecordNames(TRecordKind kind, const std::string& except = {});

// After the firewall editor closes, the profile dialog checks its firewall
// choice: when `selected` (not "(None)") names no definition any more, the
// "Firewall Changed" warning is shown and false returned: the dialog then
// selects "(None)".
bool SelectedFirewallStillExists(const std::string& selected, Prompter& ask);

}  // namespace pictaro
