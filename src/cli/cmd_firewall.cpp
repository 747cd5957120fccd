// pictaro firewall list|show|add|edit|remove: firewall and proxy definitions.
#include <ostream>

#include "base/ascii.h"
#include "base/file_error.h"
#include "cli/args.h"
#include "cli/commands.h"
#include "cli/console_prompter.h"
#include "cli/password_input.h"
#include "core/publish/firewall.h"
#include "core/publish/record_names.h"
#include "core/settings/enum_member.h"
#include "core/settings/ini_file.h"

namespace pictaro::cli {
namespace {

// Help text for the command, handed to StartCommand in CmdFirewall together with the command name.
const char* const kHelp = R"(Usage: pictaro firewall list
       pictaro firewall show NAME
       pictaro firewall add NAME [FIELDS] [PASSWORD]
       pictaro firewall edit NAME [--rename NEW] [FIELDS] [PASSWORD]
       pictaro firewall remove NAME [--yes]

Keeps the firewall and proxy definitions that server profiles name with
'pictaro profile ... --firewall NAME'. An upload with such a profile goes
through the proxy, and stops when the definition is missing.

Fields:
  --type TYPE          proxy (an HTTP proxy, tunnelled with CONNECT), socks
                       (SOCKS 4), socks4a or socks5
  --server HOST        the proxy's address; for proxy also HOST:PORT
  --port PORT          the proxy's port (SOCKS default 1080)
  --user NAME          the user name the proxy asks for
  --save-password 0|1  keep the password (default 1); with 0 it is asked
                       for at each upload and never stored
  --shared 0|1         marks a definition shared with others (default 1)
  --comment TEXT       a note of your own

Password (never as an argument): --password-file FILE, --password-stdin or
--ask-password (no echo).

--quiet prints nothing but errors (questions are still asked).

Example:
  pictaro firewall add office --type socks5 --server 10.0.0.1 --port 1080 --user me --ask-password
)";

// Option table for every action. The third field marks options that take a value, as --type TYPE
// does and --yes does not. The password options come from PasswordOptionSpecs, so --password-file
// and its kin parse here too.
std::vector<OptionSpec> Specs() {
  std::vector<OptionSpec> specs = {
      {"type", 0, true},   {"server", 0, true},  {"port", 0, true},   {"user", 0, true},   {"save-password", 0, true},
      {"shared", 0, true}, {"comment", 0, true}, {"rename", 0, true}, {"yes", 'y', false}, {"quiet", 'q', false}};
  for (auto& p : PasswordOptionSpecs()) specs.push_back(p);
  return specs;
}

// Ignores case, so "SOCKS5" gives Socks5. Besides the four names in the help, it takes "http" for
// Proxy and "socks4" for Socks. On false *type is left as it was.
bool ParseType(const std::string& text, TFirewallType* type) {
  const std::string t = AsciiLower(text);
  if (t == "proxy" || t == "http") *type = TFirewallType::Proxy;
  else if (t == "socks" || t == "socks4") *type = TFirewallType::Socks;
  else if (t == "socks4a") *type = TFirewallType::Socks4A;
  else if (t == "socks5") *type = TFirewallType::Socks5;
  else return false;
  return true;
}

// Takes only the exact strings "0" and "1". "true", "yes" or " 1" return false and leave *value
// unchanged.
bool ParseFlag(const std::string& text, bool* value) {
  if (text != "0" && text != "1") return false;
  *value = text == "1";
  return true;
}

// Writes only the fields whose options were given, so on edit everything else keeps its loaded
// value. --type is applied before --server on purpose, because the server's target field depends
// on the type then in force. On a bad value it prints a usage error and returns false, and the
// caller then discards f.
bool ApplyFields(const ParsedArgs& a, TFirewall& f, CliContext& ctx) {
  if (auto v = a.Value("type"); v && !ParseType(*v, &f.FirewallType)) {
    UsageError(ctx, "firewall", "--type takes proxy, socks, socks4a or socks5");
    return false;
  }
  // A Proxy definition takes the address in ProxyServer and every SOCKS type takes it in
  // SocksServer. Editing with --type socks5 --server h therefore sets SocksServer and leaves
  // ProxyServer as it was.
  if (auto v = a.Value("server")) (f.FirewallType == TFirewallType::Proxy ? f.ProxyServer : f.SocksServer) = *v;
  if (auto v = a.Value("port")) {
    // Accepts 0 to 65535. The value always lands in SocksPort, whatever the type.
    auto n = ParseIniInteger(*v);
    if (!n || *n < 0 || *n > 65535) {
      UsageError(ctx, "firewall", "--port takes a port number");
      return false;
    }
    f.SocksPort = *n;
  }
  if (auto v = a.Value("user")) f.SocksUserCode = *v;
  if (auto v = a.Value("comment")) f.Comment = *v;
  if (auto v = a.Value("save-password"); v && !ParseFlag(*v, &f.SavePassword)) {
    UsageError(ctx, "firewall", "--save-password takes 0 or 1");
    return false;
  }
  if (auto v = a.Value("shared"); v && !ParseFlag(*v, &f.Shared)) {
    UsageError(ctx, "firewall", "--shared takes 0 or 1");
    return false;
  }
  return true;
}

// Needs at least two positionals; each caller checks for exactly two first. An empty result means
// no definition matched, and the message is already printed, so callers just return kExitFailed.
std::string Resolve(const ParsedArgs& a, CliContext& ctx) {
  std::string name = FindFirewallName(a.Positional()[1]);
  if (name.empty())
    ctx.Err << "pictaro firewall: there is no firewall definition named \"" << a.Positional()[1] << "\"\n";
  return name;
}

int List(CliContext& ctx) {
  std::vector<std::string> names;
  // Extra positionals are ignored. With no definitions it prints nothing and still succeeds.
  ListFirewalls(names);
  for (const auto& n : names) ctx.Out << n << "\n";
  return kExitOk;
}

int Show(const ParsedArgs& a, CliContext& ctx) {
  if (a.Positional().size() != 2) return UsageError(ctx, "firewall", "show needs one firewall name");
  std::string name = Resolve(a, ctx);
  if (name.empty()) return kExitFailed;
  TFirewall f;
  f.Load(name);
  // A password that exists but cannot be read still counts, so the masked line shows one is
  // stored. The password text itself is never printed.
  bool hasPassword = !f.SocksPassword.empty() || f.PasswordUnavailable;
  ctx.Out << "FirewallName=" << f.FirewallName << "\nFirewallType=" << StoredNumber(f.FirewallType) << " ("
          << FirewallTypeName(f.FirewallType) << ")\nProxyServer=" << f.ProxyServer << "\nSocksServer=" << f.SocksServer
          << "\nSocksPort=" << f.SocksPort << "\nSocksUserCode=" << f.SocksUserCode
          << "\nSocksPassword=" << (hasPassword ? "********" : "") << "\nSavePassword=" << (f.SavePassword ? 1 : 0)
          << "\nShared=" << (f.Shared ? 1 : 0) << "\nComment=" << f.Comment << "\n";
  return kExitOk;
}

// replaces is empty on add and holds the old name on edit; both go to Save. Only FileError becomes
// a message and kExitFailed.
int Store(TFirewall& f, const std::string& name, const std::string& replaces, CliContext& ctx) {
  try {
    f.Save(name, replaces);
  } catch (const FileError& e) {
    ctx.Err << "pictaro firewall: cannot store the definition in " << e.Path() << ": " << e.Reason() << "\n";
    return kExitFailed;
  }
  return kExitOk;
}

int AddOrEdit(const ParsedArgs& a, CliContext& ctx, bool add) {
  if (a.Positional().size() != 2) return UsageError(ctx, "firewall", "needs one firewall name");
  TFirewall f;
  // On add, newName stays the typed name and replaces stays empty.
  std::string name = a.Positional()[1], newName = name, replaces;
  if (add) {
    if (!NameOkEnabled(name)) return UsageError(ctx, "firewall", "the firewall name is empty");
    // CheckRecordName may ask through ctx.Ask; a false answer ends with kExitFailed.
    if (!CheckRecordName(TRecordKind::Firewall, name, TakenRecordNames(TRecordKind::Firewall), ctx.Ask))
      return kExitFailed;
  } else {
    name = Resolve(a, ctx);
    if (name.empty()) return kExitFailed;
    // The stored definition is loaded first, so the options below overwrite only the fields they
    // name.
    f.Load(name);
    newName = replaces = name;
    if (auto v = a.Value("rename")) {
      newName = *v;
      if (!NameOkEnabled(newName)) return UsageError(ctx, "firewall", "the new firewall name is empty");
      if (!CheckRecordName(TRecordKind::Firewall, newName, TakenRecordNames(TRecordKind::Firewall, name), ctx.Ask))
        return kExitFailed;
    }
  }
  // ApplyFields has already printed its message.
  if (!ApplyFields(a, f, ctx)) return kExitUsage;
  std::string error;
  // The prompt names the user after --user has been applied, so a new user name shows in it.
  auto password = ReadPasswordOption(a, ctx, "Password of \"" + f.SocksUserCode + "\" for the firewall:", false, &error);
  if (!error.empty()) return UsageError(ctx, "firewall", error);
  // With no password option, the loaded password is kept.
  if (password) f.SocksPassword = *password;
  // The stored password could not be read and none was given. Saving with SavePassword set would
  // store it anyway, so this stops. With --save-password 0 it goes on, since nothing is kept.
  if (f.PasswordUnavailable && !password && f.SavePassword) {
    ctx.Err << "pictaro firewall: the stored password cannot be read (it is damaged, or its keyring cannot be reached); give the password again\n";
    return kExitFailed;
  }
  return Store(f, newName, replaces, ctx);
}

int Remove(const ParsedArgs& a, CliContext& ctx) {
  if (a.Positional().size() != 2) return UsageError(ctx, "firewall", "remove needs one firewall name");
  std::string name = Resolve(a, ctx);
  if (name.empty()) return kExitFailed;
  // --yes reaches only a ConsolePrompter; any other prompter asks as usual.
  if (auto* console = dynamic_cast<ConsolePrompter*>(&ctx.Ask)) console->AnswerYes(a.Has("yes"));
  if (!ctx.Ask.AskYesNo("Delete Firewall Profile?", "Are you sure you wish to permanently delete \"" + name + "\"?",
                        PromptIcon::Question))
    return kExitFailed;
  try {
    // The definition to delete is chosen by the name argument alone, so a default TFirewall
    // serves.
    TFirewall().Delete(name);
  } catch (const FileError& e) {
    ctx.Err << "pictaro firewall: cannot remove the definition from " << e.Path() << ": " << e.Reason() << "\n";
    return kExitFailed;
  }
  return kExitOk;
}

}  // namespace

int CmdFirewall(const std::vector<std::string>& args, CliContext& ctx) {
  ParsedArgs a;
  // StartCommand returns an exit code when the run ends here; otherwise it fills a.
  if (auto end = StartCommand(args, Specs(), ctx, "firewall", kHelp, a)) return *end;
  if (a.Positional().empty()) return UsageError(ctx, "firewall", "missing action: list, show, add, edit or remove");
  // Action names match case-sensitively.
  const std::string& action = a.Positional()[0];
  if (action == "list") return List(ctx);
  if (action == "show") return Show(a, ctx);
  if (action == "add") return AddOrEdit(a, ctx, true);
  if (action == "edit") return AddOrEdit(a, ctx, false);
  if (action == "remove") return Remove(a, ctx);
  return UsageError(ctx, "firewall", "unknown action \"" + action + "\" (list, show, add, edit or remove)");
}

std::vector<OptionSpec> FirewallOptionSpecs() { return Specs(); }

}  // namespace pictaro::cli
