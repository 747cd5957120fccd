/*
 * Keeps the Server Profile dialog's decisions apart from its window: mode and existing names fixed
 * at construction, the loaded name and current protocol set by Load and PickProtocol. Name checks
 * use the shared record-name rules with the edited profile's own name removed, and OK runs the
 * blank, name and fingerprint checks in that order, stopping at the first refusal. The static
 * firewall helpers translate between the stored firewall name and the drop-down, whose first entry
 * is "(None)".
 */
#include "core/publish/server_profile_model.h"

#include <algorithm>

#include "base/ascii.h"
#include "core/publish/firewall.h"
#include "core/publish/protocol.h"
#include "core/publish/record_names.h"
#include "core/publish/server_identity.h"

namespace pictaro {

TServerProfileModel::TServerProfileModel(TProfileDialogMode mode, std::vector<std::string> existingNames)
    : mode_(mode), existing_(std::move(existingNames)) {}

void TServerProfileModel::Load(const TProfile& profile) {
  loadedName_ = profile.ProfileName;
  protocol_ = profile.Protocol;
}

std::string TServerProfileModel::PickProtocol(TFtpProtocol protocol, const std::string& port) {
  // The new port is worked out from the protocol still held, so protocol_ may change only after
  // this call.
  std::string now = PortAfterProtocolChange(protocol_, protocol, port);
  protocol_ = protocol;
  return now;
}

bool TServerProfileModel::KeyFileEnabled() const { return protocol_ == TFtpProtocol::Sftp; }

bool TServerProfileModel::FingerprintEnabled() const {
  return IsTlsProtocol(protocol_) || protocol_ == TFtpProtocol::Sftp;
}

bool TServerProfileModel::OkEnabled(std::string_view name) { return NameOkEnabled(name); }

// In edit mode Load must run first, so that the loaded profile's name is the one removed.
std::vector<std::string> TServerProfileModel::TakenNames() const {
  std::vector<std::string> taken = existing_;
  // Editing may keep the profile's own name (or change only its letter case).
  if (mode_ == TProfileDialogMode::Edit)
    std::erase_if(taken, [this](const std::string& n) { return AsciiIEquals(n, loadedName_); });
  return taken;
}

bool TServerProfileModel::CheckName(const std::string& name, Prompter& ask) const {
  return CheckRecordName(TRecordKind::Profile, name, TakenNames(), ask);
}

TProfileRefusal TServerProfileModel::CheckOk(const std::string& name, const std::string& fingerprint,
                                             Prompter& ask) const {
  if (!OkEnabled(name)) return TProfileRefusal::Blank;
  if (!CheckName(name, ask)) return TProfileRefusal::Name;
  // An empty fingerprint means none is trusted and passes; any other text must normalize.
  if (!fingerprint.empty() && !NormalizeFingerprint(fingerprint)) {
    ask.ShowMessage("Server Profile",
                    "\"" + fingerprint +
                        "\" is not a SHA-256 fingerprint: a certificate's has 64 hex digits (AB:CD:...), an SSH "
                        "host key's is SHA256: and 43 Base64 digits.",
                    PromptIcon::Information);
    return TProfileRefusal::Fingerprint;
  }
  return TProfileRefusal::None;
}

std::string TServerProfileModel::StoredFingerprint(const std::string& typed) {
  return NormalizeFingerprint(typed).value_or(std::string());
}

TFirewallChoices TServerProfileModel::FirewallChoices(const std::string& select) {
  std::vector<std::string> names;
  ListFirewalls(names);
  TFirewallChoices choices;
  choices.Items.emplace_back(kNoFirewall);
  for (const auto& n : names) {
    choices.Items.push_back(n);
    // Selected stays 0, the "(None)" entry, when select is empty or unmatched; with several
    // case-insensitive matches the last one wins.
    if (!select.empty() && AsciiIEquals(n, select)) choices.Selected = static_cast<int>(choices.Items.size()) - 1;
  }
  return choices;
}

std::string TServerProfileModel::StoredFirewall(const std::string& text, int index) {
  // Only the first entry with its exact untrimmed text means none; blank typed text also stores
  // empty, since trimming leaves nothing.
  bool nonePicked = index == 0 && text == kNoFirewall;
  return nonePicked ? std::string() : std::string(Trim(text));
}

std::string TServerProfileModel::ChosenFirewall(const std::string& text, int index) {
  std::string_view name = Trim(text);
  // Unlike StoredFirewall, the text is trimmed before it is compared with "(None)".
  bool none = name.empty() || (index == 0 && name == kNoFirewall);
  return none ? std::string() : std::string(name);
}

}  // namespace pictaro
