#pragma once
// The "Server Profile" dialog without its window: whether it adds or edits
// a profile, the names the profile may not take, the protocol shown and what
// follows from it (the port that moves with it, the fields that belong to
// it), the firewall choices, and the checks made at OK. The window tells the
// model what it loaded and what the user picked, and shows what the model
// says; copying the fields between the controls and the profile stays with
// the window.
#include <string>
#include <string_view>
#include <vector>

#include "core/prompter.h"
#include "core/publish/profile.h"

namespace pictaro {

enum class TProfileDialogMode { Add, Edit };

// What OK found: the window stays open and puts the focus on the field
// named (the name is emptied first); Blank: OK was not usable at all.
enum class TProfileRefusal { None, Blank, Name, Fingerprint };

// The firewall drop-down: "(None)" first, then the stored definitions.
struct TFirewallChoices {
  std::vector<std::string> Items;
  int Selected = 0;
};

class TServerProfileModel {
 public:
  // The first entry of the firewall drop-down, which stores no firewall.
  static constexpr std::string_view kNoFirewall = "(None)";

  // `existingNames`: the names in use (in edit mode the edited profile's
  // own name among them is ignored).
  TServerProfileModel(TProfileDialogMode mode, std::vector<std::string> existingNames);

  TProfileDialogMode Mode() const { return mode_; }

  // A profile is shown: its name is the one an edit may keep (or change in
  // letter case only), its protocol the one the drop-down shows.
  void Load(const TProfile& profile);
  TFtpProtocol Protocol() const { return protocol_; }
  // The user picked `protocol` with `port` in the port field; returns the
  // port to show: one left at the old protocol's default (or empty) moves
  // to the new default, one the user chose stays.
  std::string PickProtocol(TFtpProtocol protocol, const std::string& port);
  // The key file belongs to SFTP, the trusted fingerprint to FTPS and SFTP.
  bool KeyFileEnabled() const;
  bool FingerprintEnabled() const;

  // OK is usable exactly when the name (without blanks at the ends) is not empty.
  static bool OkEnabled(std::string_view name);
  // The names of the other profiles.
  std::vector<std::string> TakenNames() const;
  // The check made when the name field is left: false after the message
  // when the name holds a character a name cannot have or is taken.
  bool CheckName(const std::string& name, Prompter& ask) const;
  // The checks of OK, in order: a blank name (no message), the name check,
  // then a trusted fingerprint that is none (with a message). `name` and
  // `fingerprint` without blanks at the ends.
  TProfileRefusal CheckOk(const std::string& name, const std::string& fingerprint, Prompter& ask) const;

  // The fingerprint as stored: the normalized form, empty for none or for
  // text that is no fingerprint.
  static std::string StoredFingerprint(const std::string& typed);
  // The drop-down's entries with `select` (ASCII case ignored) selected,
  // "(None)" when empty or not among the stored definitions.
  static TFirewallChoices FirewallChoices(const std::string& select);
  // The profile's firewall from the drop-down's text and entry: "(None)"
  // picked stores none; any other entry, or a typed name, is kept (without
  // blanks at the ends).
  static std::string StoredFirewall(const std::string& text, int index);
  // The firewall chosen when the firewall editor closes (blanks at the ends
  // dropped): empty when the drop-down says none.
  static std::string ChosenFirewall(const std::string& text, int index);

 private:
  TProfileDialogMode mode_;
  std::vector<std::string> existing_;
  std::string loadedName_;
  TFtpProtocol protocol_ = TFtpProtocol::Ftp;
};

}  // namespace pictaro
