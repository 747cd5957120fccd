// pictaro profile list|show|add|edit|remove|trust: the stored server profiles.
#include <ostream>

#include "base/file_error.h"
#include "cli/args.h"
#include "cli/commands.h"
#include "cli/console_prompter.h"
#include "cli/password_input.h"
#include "core/publish/firewall.h"
#include "core/publish/profile.h"
#include "core/publish/protocol.h"
#include "core/publish/record_names.h"
#include "core/publish/server_trust.h"
#include "core/publish/upload_session.h"
#include "core/settings/ini_file.h"

namespace pictaro::cli {
namespace {

const char* const kHelp = R"(Usage: pictaro profile list
       pictaro profile show [NAME]
       pictaro profile add NAME [FIELDS] [PASSWORD]
       pictaro profile edit NAME [--rename NEW] [FIELDS] [PASSWORD]
       pictaro profile remove NAME [--yes]
       pictaro profile trust NAME [--yes | --forget]

Keeps the server profiles that 'pictaro upload' and the window's
publishing use: where the web server is, how to reach it (FTP, FTPS or
SFTP) and how to log in.

  list             the profile names; "*" marks the current server
  show [NAME]      the fields of a profile (default: the current server);
                   the password shows as ********
  add NAME         store a new profile (port 21, passive mode and a time-out
                   of 60 s unless given)
  edit NAME        change the fields given; --rename gives it a new name
  remove NAME      delete a profile (asks first unless --yes)
  trust NAME       connect to the profile's server and show its certificate
                   (FTPS) or host key (SFTP) with its fingerprint; one that
                   is not trusted yet is trusted when you answer yes (--yes
                   answers yes without asking). --forget drops what was
                   trusted, so that the next connection asks again.

Fields:
  --host HOST        the web server's address
  --protocol P       ftp (default), ftps (FTP over TLS after AUTH TLS),
                     ftps-implicit (TLS from the start, port 990) or sftp
                     (SSH, port 22); the port follows unless given
  --port PORT        the server's port (default 21, see --protocol)
  --user NAME        the user name to log in with
  --dir FOLDER       the remote folder to upload into (relative to the
                     login folder unless it starts with /)
  --passive 0|1      passive-mode transfers (default 1)
  --timeout SECONDS  how long to wait for the server (default 60)
  --firewall NAME    a firewall definition ('pictaro firewall'); "" for none
  --comment TEXT     a note of your own
  --trust-fingerprint SHA256
                     FTPS: trust the certificate with this SHA-256
                     fingerprint (as 'openssl x509 -fingerprint -sha256'
                     shows it) although it does not verify; SFTP: accept
                     the host key with this fingerprint (as 'ssh-keygen -l'
                     shows it) on the first connection; "" for none
  --key-file FILE    SFTP: the private key to log in with (default: the
                     first of ~/.ssh/id_ed25519, id_ecdsa, id_rsa); the
                     password also unlocks it

Certificates are checked against the system's certificate authorities and
must be issued for the host; SFTP host keys are checked against the file
known_hosts in the settings folder. An upload to a server that does not pass
asks whether to trust it (with its fingerprint), or stops when there is no
terminal to ask on. A changed SFTP host key is always refused: remove the old
one with 'pictaro profile trust NAME --forget' when the change is expected.

Password (never as an argument; it goes to the desktop keyring when one is
running, else scrambled into the settings file):
  --password-file FILE   read it from the first line of FILE
  --password-stdin       read it from the first line of standard input
  --ask-password         ask for it on the terminal without echo
  'add' asks on a terminal when no password option is given.

Names may not contain \ / : * ? " < > | and must differ from the other
profiles' names (letter case ignored).

--quiet prints nothing but errors and warnings (questions are still asked).

Examples:
  pictaro profile add mysite --host ftp.example.com --user me --dir public_html --ask-password
  pictaro profile add secure --protocol sftp --host example.com --user me --key-file ~/.ssh/id_ed25519
  pictaro profile trust secure
)";

// The same list serves every action, so any action accepts every option and ignores the ones it
// does not use. Options marked true take a value. The password options are appended so that
// ReadPasswordOption finds them parsed.
std::vector<OptionSpec> Specs() {
  std::vector<OptionSpec> specs = {{"host", 0, true},     {"port", 0, true},     {"user", 0, true},
                                   {"dir", 0, true},      {"passive", 0, true},  {"timeout", 0, true},
                                   {"firewall", 0, true}, {"comment", 0, true},  {"rename", 0, true},
                                   {"yes", 'y', false},   {"protocol", 0, true}, {"trust-fingerprint", 0, true},
                                   {"key-file", 0, true}, {"forget", 0, false},  {"quiet", 'q', false}};
  for (auto& p : PasswordOptionSpecs()) specs.push_back(p);
  return specs;
}

bool ParseFlag(const std::string& text, bool* value) {
  // Accepts exactly "0" or "1". Any other text, e.g. "true" or " 1", returns false and leaves
  // *value untouched.
  if (text != "0" && text != "1") return false;
  *value = text == "1";
  return true;
}

// Applies the field options; false (after a message) on a bad value.
bool ApplyFields(const ParsedArgs& a, TProfile& p, CliContext& ctx) {
  if (auto v = a.Value("host")) p.HostName = *v;
  // The protocol is applied before --port, so an explicit port wins over the one
  // PortAfterProtocolChange derives from the old protocol and port. For example, "--protocol sftp
  // --port 2222" ends with 2222.
  if (auto v = a.Value("protocol")) {
    auto protocol = ParseProtocolName(*v);
    if (!protocol) {
      UsageError(ctx, "profile", "--protocol takes ftp, ftps, ftps-implicit or sftp");
      return false;
    }
    p.Port = PortAfterProtocolChange(p.Protocol, *protocol, p.Port);
    p.Protocol = *protocol;
  }
  if (auto v = a.Value("port")) p.Port = *v;
  if (auto v = a.Value("trust-fingerprint")) {
    // An empty value clears the trusted fingerprint. Any other value must pass
    // NormalizeFingerprint, and the normalized form is what gets stored.
    auto fingerprint = v->empty() ? std::optional<std::string>("") : NormalizeFingerprint(*v);
    if (!fingerprint) {
      UsageError(ctx, "profile",
                 "--trust-fingerprint takes a SHA-256 fingerprint: 64 hex digits (AB:CD:...) for a certificate, "
                 "SHA256: and 43 Base64 digits for an SSH host key");
      return false;
    }
    p.TrustedFingerprint = *fingerprint;
  }
  if (auto v = a.Value("key-file")) p.KeyFile = *v;
  if (auto v = a.Value("user")) p.Username = *v;
  if (auto v = a.Value("dir")) p.HostDirName = *v;
  if (auto v = a.Value("comment")) p.Comment = *v;
  // Applied last among the plain fields. A bad value returns false after earlier fields were
  // already changed in p, but the callers then store nothing.
  if (auto v = a.Value("passive"); v && !ParseFlag(*v, &p.PassiveMode)) {
    UsageError(ctx, "profile", "--passive takes 0 or 1");
    return false;
  }
  if (auto v = a.Value("timeout")) {
    auto n = ParseIniInteger(*v);
    // The timeout must be a whole number from 0 to 65535 seconds; anything ParseIniInteger rejects
    // or outside that range is refused.
    if (!n || *n < 0 || *n > 65535) {
      UsageError(ctx, "profile", "--timeout takes seconds from 0 to 65535");
      return false;
    }
    p.Timeout = *n;
  }
  // Has is used rather than Value, so "--firewall ''" reaches here and clears the firewall. A
  // known name is stored in the spelling FindFirewallName returns. An unknown name is kept as
  // typed with a warning, and the profile is still stored.
  if (a.Has("firewall")) {
    std::string name = a.Value("firewall").value_or("");
    std::string stored = FindFirewallName(name);
    if (!name.empty() && stored.empty())
      ctx.Err << "pictaro profile: warning: there is no firewall definition named \"" << name
              << "\"; uploads with this profile will stop until there is one\n";
    p.Firewall = stored.empty() ? name : stored;
  }
  return true;
}

int List(CliContext& ctx) {
  std::vector<std::string> names;
  // The returned index marks the current server. When it matches no entry, no line gets the star.
  int current = LoadProfilesIntoStringList(names);
  for (std::size_t i = 0; i < names.size(); ++i)
    ctx.Out << (static_cast<int>(i) == current ? "* " : "  ") << names[i] << "\n";
  return kExitOk;
}

int Show(const ParsedArgs& a, CliContext& ctx) {
  // Without a name, the current server is shown. FindProfileName returns the stored spelling of a
  // matching name, or empty when there is none.
  std::string wanted = a.Positional().size() > 1 ? a.Positional()[1] : CurrentServerName();
  std::string name = FindProfileName(wanted);
  if (name.empty()) {
    ctx.Err << "pictaro profile: there is no server profile named \"" << wanted << "\"\n";
    return kExitFailed;
  }
  TProfile p;
  p.Read(name);
  // The password itself is never printed. The field is empty only when no password is stored and
  // it is readable; an unreadable stored password also shows as ********.
  ctx.Out << "ProfileName=" << name << "\nProtocol=" << ProtocolName(p.Protocol) << "\nHostName=" << p.HostName
          << "\nPort=" << p.Port << "\nUsername=" << p.Username
          << "\nPassword=" << (p.Password.empty() && !p.PasswordUnavailable ? "" : "********")
          << "\nHostDirName=" << p.HostDirName << "\nPassiveMode=" << (p.PassiveMode ? 1 : 0)
          << "\nTimeout=" << p.Timeout << "\nFirewall=" << p.Firewall << "\nComment=" << p.Comment
          << "\nTrustedFingerprint=" << p.TrustedFingerprint << "\nKeyFile=" << p.KeyFile << "\n";
  // One KnownHostKey line is written per entry KnownKeysOf returns for this profile, none when it
  // returns nothing.
  for (const auto& key : KnownKeysOf(p)) ctx.Out << "KnownHostKey=" << key.KeyType << " " << key.Fingerprint << "\n";
  return kExitOk;
}

// A fingerprint of the wrong kind for the protocol would never match.
void WarnAboutFingerprint(const TProfile& p, CliContext& ctx) {
  // These are warnings only; the profile is stored either way. Plain FTP warns about any
  // fingerprint. For other protocols, a mismatch between the fingerprint's kind and the protocol
  // warns: a certificate fingerprint with SFTP, or an SSH key fingerprint with FTPS.
  if (p.TrustedFingerprint.empty()) return;
  bool certificate = IsCertificateFingerprint(p.TrustedFingerprint);
  if (p.Protocol == TFtpProtocol::Ftp)
    ctx.Err << "pictaro profile: warning: plain FTP does not use the trusted fingerprint\n";
  else if (certificate != IsTlsProtocol(p.Protocol))
    ctx.Err << "pictaro profile: warning: the trusted fingerprint is of " << (certificate ? "a certificate" : "an SSH host key")
            << ", but " << ProtocolName(p.Protocol) << " servers show " << (certificate ? "an SSH host key" : "a certificate")
            << "\n";
}

// Passes an empty replaces when adding and the old name when editing. A FileError becomes a
// message naming the file and the reason, with status kExitFailed.
int Store(TProfile& p, const std::string& name, const std::string& replaces, CliContext& ctx) {
  try {
    p.Save(name, replaces);
  } catch (const FileError& e) {
    ctx.Err << "pictaro profile: cannot store the profile in " << e.Path() << ": " << e.Reason() << "\n";
    return kExitFailed;
  }
  return kExitOk;
}

// Takes exactly "add NAME". CheckRecordName may ask through ctx.Ask, and a false result ends with
// kExitFailed. Fields are applied before the password is read, so the prompt can name the user and
// host given. A missing password is stored as an empty string.
int Add(const ParsedArgs& a, CliContext& ctx) {
  if (a.Positional().size() != 2) return UsageError(ctx, "profile", "add needs one profile name");
  const std::string& name = a.Positional()[1];
  if (!NameOkEnabled(name)) return UsageError(ctx, "profile", "the profile name is empty");
  if (!CheckRecordName(TRecordKind::Profile, name, TakenRecordNames(TRecordKind::Profile), ctx.Ask))
    return kExitFailed;
  TProfile p;
  if (!ApplyFields(a, p, ctx)) return kExitUsage;
  std::string error;
  auto password = ReadPasswordOption(a, ctx, "Password of \"" + p.Username + "\" on " + p.HostName + ":", true, &error);
  if (!error.empty()) return UsageError(ctx, "profile", error);
  p.Password = password.value_or("");
  WarnAboutFingerprint(p, ctx);
  return Store(p, name, {}, ctx);
}

// Reads the stored profile and changes only the fields given. The old name is passed to Store,
// while newName is either the stored name or the --rename value.
int Edit(const ParsedArgs& a, CliContext& ctx) {
  if (a.Positional().size() != 2) return UsageError(ctx, "profile", "edit needs one profile name");
  std::string name = FindProfileName(a.Positional()[1]);
  if (name.empty()) {
    ctx.Err << "pictaro profile: there is no server profile named \"" << a.Positional()[1] << "\"\n";
    return kExitFailed;
  }
  std::string newName = name;
  if (auto v = a.Value("rename")) {
    newName = *v;
    if (!NameOkEnabled(newName)) return UsageError(ctx, "profile", "the new profile name is empty");
    // The new name is checked against the taken profile names, with the current name also passed
    // to TakenRecordNames.
    if (!CheckRecordName(TRecordKind::Profile, newName, TakenRecordNames(TRecordKind::Profile, name), ctx.Ask))
      return kExitFailed;
  }
  TProfile p;
  p.Read(name);
  if (!ApplyFields(a, p, ctx)) return kExitUsage;
  std::string error;
  auto password = ReadPasswordOption(a, ctx, "New password of \"" + p.Username + "\" on " + p.HostName + ":", false, &error);
  if (!error.empty()) return UsageError(ctx, "profile", error);
  // The stored password is kept unless a new one is given. When it could not be read and none is
  // given, the edit stops instead of storing the profile without a usable password.
  if (password) p.Password = *password;
  if (p.PasswordUnavailable && !password) {
    ctx.Err << "pictaro profile: the stored password cannot be read (it is damaged, or its keyring cannot be reached); give the password again\n";
    return kExitFailed;
  }
  WarnAboutFingerprint(p, ctx);
  return Store(p, newName, name, ctx);
}

int Remove(const ParsedArgs& a, CliContext& ctx) {
  if (a.Positional().size() != 2) return UsageError(ctx, "profile", "remove needs one profile name");
  std::string name = FindProfileName(a.Positional()[1]);
  if (name.empty()) {
    ctx.Err << "pictaro profile: there is no server profile named \"" << a.Positional()[1] << "\"\n";
    return kExitFailed;
  }
  // --yes reaches the prompter only when it is a ConsolePrompter. Answering No ends with
  // kExitFailed, unlike 'preset reset', where No ends with success.
  if (auto* console = dynamic_cast<ConsolePrompter*>(&ctx.Ask)) console->AnswerYes(a.Has("yes"));
  if (!ctx.Ask.AskYesNo("FTP Upload", "Do you really want to delete \"" + name + "\" server profile?",
                        PromptIcon::Question))
    return kExitFailed;
  try {
    TProfile().Delete(name);
  } catch (const FileError& e) {
    ctx.Err << "pictaro profile: cannot remove the profile from " << e.Path() << ": " << e.Reason() << "\n";
    return kExitFailed;
  }
  return kExitOk;
}

// Connects to the profile's server to see (and, on Yes, trust) its
// certificate or host key; with --forget drops what was trusted.
int Trust(const ParsedArgs& a, CliContext& ctx) {
  if (a.Positional().size() != 2) return UsageError(ctx, "profile", "trust needs one profile name");
  std::string name = FindProfileName(a.Positional()[1]);
  if (name.empty()) {
    ctx.Err << "pictaro profile: there is no server profile named \"" << a.Positional()[1] << "\"\n";
    return kExitFailed;
  }
  TProfile p;
  p.Read(name);
  // Plain FTP is refused before any connection, for both trusting and --forget.
  if (p.Protocol == TFtpProtocol::Ftp) {
    ctx.Err << "pictaro profile: \"" << name
            << "\" uses plain FTP, which has no certificate or host key to trust (see --protocol)\n";
    return kExitFailed;
  }
  if (a.Has("forget")) {
    try {
      // The returned count is the number of trust entries dropped; zero means nothing was trusted,
      // which is still success.
      int dropped = ForgetServerTrust(p);
      ctx.Out << (dropped ? "The next connection to " + p.HostName + " asks again.\n"
                          : "Nothing was trusted for " + p.HostName + ".\n");
    } catch (const FileError& e) {
      ctx.Err << "pictaro profile: cannot write " << e.Path() << ": " << e.Reason() << "\n";
      return kExitFailed;
    }
    return kExitOk;
  }
  if (auto* console = dynamic_cast<ConsolePrompter*>(&ctx.Ask)) console->AnswerYes(a.Has("yes"));
  TRemoteServerObserver quiet;
  TUploadSession session(quiet, ctx.Ask);
  if (!session.Prepare(p, {}, {})) return kExitFailed;
  // The result is kept but checked last. The server's identity is examined first, so a server
  // whose identity was seen is still shown even when the connection then fails.
  bool connected = session.Connect();
  const TServerIdentity& id = session.Transfer().ServerIdentity();
  // Kind None means no identity was obtained at all, so the connection failed before the server
  // showed a certificate or host key.
  if (id.Kind == TServerIdentity::None) {
    ctx.Err << "pictaro profile: cannot connect to " << p.HostName << ":" << p.Port << ": "
            << session.Transfer().LastError() << "\n";
    return kExitFailed;
  }
  ctx.Out << IdentityDetails(id) << IdentitySummary(id) << "\n";
  // A refused identity ends with failure after it was shown. A changed SFTP host key also gets the
  // two commands that re-trust it.
  if (id.Refused()) {
    if (id.Status == TServerIdentity::Changed)
      ctx.Err << "pictaro profile: when the change is expected, run 'pictaro profile trust " << name
              << " --forget' and then 'pictaro profile trust " << name << "'\n";
    return kExitFailed;
  }
  // Reaching this point means the identity passed, so any failure here lies beyond the trust
  // check, for example at login.
  if (!connected) {
    ctx.Err << "pictaro profile: the server is trusted, but the connection failed: " << session.Transfer().LastError()
            << "\n";
    return kExitFailed;
  }
  session.Disconnect();
  return kExitOk;
}

}  // namespace

int CmdProfile(const std::vector<std::string>& args, CliContext& ctx) {
  ParsedArgs a;
  if (auto end = StartCommand(args, Specs(), ctx, "profile", kHelp, a)) return *end;
  if (a.Positional().empty())
    return UsageError(ctx, "profile", "missing action: list, show, add, edit, remove or trust");
  // Positional()[0] is the action; the handlers read the profile name from Positional()[1].
  const std::string& action = a.Positional()[0];
  if (action == "list") return List(ctx);
  if (action == "show") return Show(a, ctx);
  if (action == "add") return Add(a, ctx);
  if (action == "edit") return Edit(a, ctx);
  if (action == "remove") return Remove(a, ctx);
  if (action == "trust") return Trust(a, ctx);
  return UsageError(ctx, "profile", "unknown action \"" + action + "\" (list, show, add, edit, remove or trust)");
}

// Exposes the same list CmdProfile parses with.
std::vector<OptionSpec> ProfileOptionSpecs() { return Specs(); }

}  // namespace pictaro::cli
