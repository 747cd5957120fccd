#pragma once
// The firewall editor ("Firewall Properties") without its window: the list
// of definitions, the working definition shown in the controls, and the
// add, remove, selection and close steps, each storing at once. The window
// copies its controls into Controls before calling a step and shows
// Controls, Names and Selected afterwards.
#include <optional>
#include <string>
#include <vector>

#include "core/prompter.h"
#include "core/publish/firewall.h"

namespace pictaro {

// What the editor's controls hold.
struct TFirewallControls {
  int TypeIndex = 0;  // the type list's index, the number of a TFirewallType
  bool Shared = true;
  std::string ProxyServer;
  std::string SocksServer;
  int Port = 0;
  std::string UserCode;
  std::string Password;
  bool SavePassword = true;
  std::string Comment;
};

class TFirewallEditor {
 public:
  // Fills Names from the stored definitions.
  explicit TFirewallEditor(Prompter& ask);

  std::vector<std::string> Names;  // cboFirewalls
  int Selected = -1;
  TFirewallControls Controls;

  // The settings group and btnRemove are enabled exactly while an entry is selected.
  bool GroupEnabled() const { return Selected >= 0; }
  // The type rule: the Proxy type shows the proxy server ("Proxy &Server")
  // and disables the port, user code, password and "Save Password".
  static bool SocksFieldsEnabled(TFirewallType type) { return type != TFirewallType::Proxy; }
  static std::string ServerLabel(TFirewallType type) {
    return type == TFirewallType::Proxy ? "Proxy &Server" : "Socks &Server";
  }

  // On showing: selects `givenName` (case ignored), else the first entry.
  void Show(const std::string& givenName);
  // The selection action: stores the shown definition, loads the selected one.
  void Select(int index);
  // btnAdd with the name dialog's answer (nothing when cancelled). The name
  // is checked like a profile name (characters, an existing name ignoring
  // case); a refused name shows the message and adds nothing. The new
  // definition starts from the new-definition values.
  bool Add(const std::optional<std::string>& name);
  // btnRemove: asks "Are you sure you wish to permanently delete "name"?".
  bool Remove();
  // btnClose and any other way of closing: stores the shown definition.
  void Close();

 private:
  void StoreShown();
  void LoadSelected();
  void ControlsFromWorking();

  Prompter& ask_;
  std::optional<TFirewall> working_;
};

}  // namespace pictaro
