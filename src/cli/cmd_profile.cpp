// pictaro profile list|show|add|edit|remove: the stored FTP server profiles.
#include <ostream>

#include "base/file_error.h"
#include "cli/args.h"
#include "cli/commands.h"
#include "cli/console_prompter.h"
#include "cli/password_input.h"
#include "core/publish/firewall.h"
#include "core/publish/profile.h"
#include "core/publish/record_names.h"
#include "core/settings/ini_file.h"

namespace pictaro::cli {
namespace {

const char* const kHelp = R"(Usage: pictaro profile list
       pictaro profile show [NAME]
       pictaro profile add NAME [FIELDS] [PASSWORD]
       pictaro profile edit NAME [--rename NEW] [FIELDS] [PASSWORD]
       pictaro profile remove NAME [--yes]

Keeps the FTP server profiles that 'pictaro upload' and the window's
publishing use: where the web server is and how to log in.

  list             the profile names; "*" marks the current server
  show [NAME]      the fields of a profile (default: the current server);
                   the password shows as ********
  add NAME         store a new profile (port 21, passive mode and a time-out
                   of 60 s unless given)
  edit NAME        change the fields given; --rename gives it a new name
  remove NAME      delete a profile (asks first unless --yes)

Fields:
  --host HOST        the web server's address
  --port PORT        its FTP port (default 21)
  --user NAME        the user name to log in with
  --dir FOLDER       the remote folder to upload into (relative to the
                     login folder unless it starts with /)
  --passive 0|1      passive-mode transfers (default 1)
  --timeout SECONDS  how long to wait for the server (default 60)
  --firewall NAME    a firewall definition ('pictaro firewall'); "" for none
  --comment TEXT     a note of your own

Password (never as an argument; it goes to the desktop keyring when one is
running, else scrambled into the settings file):
  --password-file FILE   read it from the first line of FILE
  --password-stdin       read it from the first line of standard input
  --ask-password         ask for it on the terminal without echo
  'add' asks on a terminal when no password option is given.

Names may not contain \ / : * ? " < > | and must differ from the other
profiles' names (letter case ignored).

Example:
  pictaro profile add mysite --host ftp.example.com --user me --dir public_html --ask-password
)";

std::vector<OptionSpec> Specs() {
  std::vector<OptionSpec> specs = {{"host", 0, true},     {"port", 0, true},    {"user", 0, true},
                                   {"dir", 0, true},      {"passive", 0, true}, {"timeout", 0, true},
                                   {"firewall", 0, true}, {"comment", 0, true}, {"rename", 0, true},
                                   {"yes", 'y', false}};
  for (auto& p : PasswordOptionSpecs()) specs.push_back(p);
  return specs;
}

bool ParseFlag(const std::string& text, bool* value) {
  if (text != "0" && text != "1") return false;
  *value = text == "1";
  return true;
}

// Applies the field options; false (after a message) on a bad value.
bool ApplyFields(const ParsedArgs& a, TProfile& p, CliContext& ctx) {
  if (auto v = a.Value("host")) p.HostName = *v;
  if (auto v = a.Value("port")) p.Port = *v;
  if (auto v = a.Value("user")) p.Username = *v;
  if (auto v = a.Value("dir")) p.HostDirName = *v;
  if (auto v = a.Value("comment")) p.Comment = *v;
  if (auto v = a.Value("passive"); v && !ParseFlag(*v, &p.PassiveMode)) {
    UsageError(ctx, "profile", "--passive takes 0 or 1");
    return false;
  }
  if (auto v = a.Value("timeout")) {
    auto n = ParseIniInteger(*v);
    if (!n || *n < 0 || *n > 65535) {
      UsageError(ctx, "profile", "--timeout takes seconds from 0 to 65535");
      return false;
    }
    p.Timeout = *n;
  }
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
  int current = LoadProfilesIntoStringList(names);
  for (std::size_t i = 0; i < names.size(); ++i)
    ctx.Out << (static_cast<int>(i) == current ? "* " : "  ") << names[i] << "\n";
  return kExitOk;
}

int Show(const ParsedArgs& a, CliContext& ctx) {
  std::string wanted = a.Positional().size() > 1 ? a.Positional()[1] : CurrentServerName();
  std::string name = FindProfileName(wanted);
  if (name.empty()) {
    ctx.Err << "pictaro profile: there is no server profile named \"" << wanted << "\"\n";
    return kExitFailed;
  }
  TProfile p;
  p.Read(name);
  ctx.Out << "ProfileName=" << name << "\nHostName=" << p.HostName << "\nPort=" << p.Port
          << "\nUsername=" << p.Username << "\nPassword=" << (p.Password.empty() && !p.PasswordUnavailable ? "" : "********")
          << "\nHostDirName=" << p.HostDirName << "\nPassiveMode=" << (p.PassiveMode ? 1 : 0)
          << "\nTimeout=" << p.Timeout << "\nFirewall=" << p.Firewall << "\nComment=" << p.Comment << "\n";
  return kExitOk;
}

int Store(TProfile& p, const std::string& name, const std::string& replaces, CliContext& ctx) {
  try {
    p.Save(name, replaces);
  } catch (const FileError& e) {
    ctx.Err << "pictaro profile: cannot store the profile in " << e.Path() << ": " << e.Reason() << "\n";
    return kExitFailed;
  }
  return kExitOk;
}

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
  return Store(p, name, {}, ctx);
}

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
    if (!CheckRecordName(TRecordKind::Profile, newName, TakenRecordNames(TRecordKind::Profile, name), ctx.Ask))
      return kExitFailed;
  }
  TProfile p;
  p.Read(name);
  if (!ApplyFields(a, p, ctx)) return kExitUsage;
  std::string error;
  auto password = ReadPasswordOption(a, ctx, "New password of \"" + p.Username + "\" on " + p.HostName + ":", false, &error);
  if (!error.empty()) return UsageError(ctx, "profile", error);
  if (password) p.Password = *password;
  if (p.PasswordUnavailable && !password) {
    ctx.Err << "pictaro profile: the keyring holding the password cannot be reached; give the password again\n";
    return kExitFailed;
  }
  return Store(p, newName, name, ctx);
}

int Remove(const ParsedArgs& a, CliContext& ctx) {
  if (a.Positional().size() != 2) return UsageError(ctx, "profile", "remove needs one profile name");
  std::string name = FindProfileName(a.Positional()[1]);
  if (name.empty()) {
    ctx.Err << "pictaro profile: there is no server profile named \"" << a.Positional()[1] << "\"\n";
    return kExitFailed;
  }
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

}  // namespace

int CmdProfile(const std::vector<std::string>& args, CliContext& ctx) {
  std::string error;
  ParsedArgs a = ParseArgs(args, Specs(), &error);
  if (!error.empty()) return UsageError(ctx, "profile", error);
  if (a.Has("help")) {
    ctx.Out << kHelp;
    return kExitOk;
  }
  if (a.Positional().empty()) return UsageError(ctx, "profile", "missing action: list, show, add, edit or remove");
  const std::string& action = a.Positional()[0];
  if (action == "list") return List(ctx);
  if (action == "show") return Show(a, ctx);
  if (action == "add") return Add(a, ctx);
  if (action == "edit") return Edit(a, ctx);
  if (action == "remove") return Remove(a, ctx);
  return UsageError(ctx, "profile", "unknown action \"" + action + "\" (list, show, add, edit or remove)");
}

}  // namespace pictaro::cli
