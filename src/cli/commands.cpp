/*
 * Dispatches the pictaro command line. RunCli answers top-level help and --version itself, then
 * finds the subcommand in kCommands and runs it through RunCommand, which applies --quiet in the
 * same way for every command. OpensWindow uses the same table to decide whether the arguments
 * belong to the window instead. StartCommand gives each command one way to parse its options and
 * answer --help, and UsageError gives one format for mistakes.
 */
#include "cli/commands.h"

#include <array>
#include <filesystem>
#include <ostream>

#include "core/settings/settings_warnings.h"

namespace pictaro::cli {
namespace {

// Each entry holds the name, the one-line summary PrintHelp shows, the entry point, and the
// function listing its options for RunCommand's first parse.
constexpr std::array kCommands{
    Command{"convert", "run a preset over image files and folders", CmdConvert, ConvertOptionSpecs},
    Command{"gallery", "make HTML thumbnail pages of image files and folders", CmdGallery, GalleryOptionSpecs},
    Command{"summary", "print what a preset will do with some files", CmdSummary, SummaryOptionSpecs},
    Command{"preset", "show, change or reset the stored presets", CmdPreset, PresetOptionSpecs},
    Command{"image", "resize, reduce, turn and convert one picture", CmdImage, ImageOptionSpecs},
    Command{"info", "show the format, size and parameters of image files", CmdInfo, InfoOptionSpecs},
    Command{"profile", "list, show, add, edit or remove FTP server profiles", CmdProfile, ProfileOptionSpecs},
    Command{"firewall", "list, show, add, edit or remove firewall and proxy definitions", CmdFirewall,
            FirewallOptionSpecs},
    Command{"upload", "upload files to the web server of a server profile", CmdUpload, UploadOptionSpecs},
    Command{"completion", "print a bash, zsh or fish completion script", CmdCompletion, CompletionOptionSpecs},
};

void PrintHelp(std::ostream& out) {
  out << "Usage: pictaro [COMMAND [OPTIONS] [ARGS...]]\n"
         "       pictaro [FILE|DIR...]\n\n"
         "Kestrelle Pictaro converts batches of photos with presets: it fits them into\n"
         "a box, changes colours and format, renames and watermarks them. Without a\n"
         "command it opens its window, with the files and folders given in its list\n"
         "(handed to the open window when there is one); with a command it works on\n"
         "the command line.\n\n"
         "Commands:\n";
  for (const auto& c : kCommands) {
    std::string name = c.Name;
    // resize pads shorter names with spaces to 10 characters, so "upload" gets four spaces and the
    // summaries start in one column.
    name.resize(10, ' ');
    out << "  " << name << c.Summary << "\n";
  }
  out << "\nOptions:\n"
         "  -h, --help     show this help ('pictaro COMMAND --help' for a command)\n"
         "  --version      show the version\n\n"
         "Settings are kept in ~/.config/kestrelle-pictaro (or $PICTARO_CONFIG_DIR).\n\n"
         "Examples:\n"
         "  pictaro convert --preset website ~/Pictures/holiday\n"
         "  pictaro summary --preset email ~/Pictures/holiday\n"
         "  pictaro gallery --out ~/public_html/holiday ~/Pictures/holiday\n";
}

// Runs one command; --quiet works the same for all of them: the command's
// standard output goes nowhere (but its --json lines, which were asked for)
// and the command keeps its notes and progress off stderr. Errors still
// reach stderr; so do the prompter's messages unless the command quiets
// them itself, as some refusals come as information boxes ("The server
// profile name ... already exists"). A bad option line is left to the
// command, which names the mistake.
int RunCommand(const Command& c, const std::vector<std::string>& args, CliContext& ctx) {
  std::string ignored;
  // A first parse only to see --quiet, --help and --json; its error is discarded, and the command
  // parses the same arguments again itself. A command without an option list is parsed with none.
  const ParsedArgs parsed = ParseArgs(args, c.Options ? c.Options() : std::vector<OptionSpec>{}, &ignored);
  // --help wins over --quiet, so help text still reaches standard output.
  if (!parsed.Has("quiet") || parsed.Has("help")) return c.Run(args, ctx);
  // A stream with no buffer: every write to it fails and nothing is shown.
  std::ostream nowhere(nullptr);
  // Only Out is replaced, and the trailing true marks the context as quiet. quiet holds a
  // reference to nowhere, which lives until Run returns.
  CliContext quiet{parsed.Has("json") ? ctx.Out : nowhere, ctx.Err, ctx.In, ctx.Ask, ctx.StderrIsTerminal, true};
  return c.Run(args, quiet);
}

}  // namespace

std::span<const Command> Commands() { return kCommands; }

int UsageError(CliContext& ctx, const std::string& command, const std::string& message) {
  // An empty command name gives the program-wide prefix, as in "pictaro: unknown command" and "Try
  // 'pictaro --help'".
  std::string prefix = command.empty() ? "pictaro" : "pictaro " + command;
  ctx.Err << prefix << ": " << message << "\n"
          << "Try '" << prefix << " --help' for more information.\n";
  return kExitUsage;
}

// Parses into a, which the caller keeps. A value in the result means the command ends now with
// that exit code; nullopt means go on. A parse error is reported before --help is looked at.
std::optional<int> StartCommand(const std::vector<std::string>& args, const std::vector<OptionSpec>& specs,
                                CliContext& ctx, const std::string& command, const std::function<void()>& printHelp,
                                ParsedArgs& a) {
  std::string error;
  a = ParseArgs(args, specs, &error);
  if (!error.empty()) return UsageError(ctx, command, error);
  if (a.Has("help")) {
    printHelp();
    return kExitOk;
  }
  return std::nullopt;
}

std::optional<int> StartCommand(const std::vector<std::string>& args, const std::vector<OptionSpec>& specs,
                                CliContext& ctx, const std::string& command, std::string_view help, ParsedArgs& a) {
  // The lambda is used only within this call, so capturing help and ctx by reference is enough.
  const auto printHelp = [&] { ctx.Out << help; };
  return StartCommand(args, specs, ctx, command, printHelp, a);
}

bool OpensWindow(const std::vector<std::string>& args) {
  if (args.empty()) return true;
  const std::string& first = args[0];
  // An empty first argument, an option or "help" is for the command line even when a file of that
  // name exists.
  if (first.empty() || first[0] == '-' || first == "help") return false;
  for (const auto& c : kCommands)
    if (first == c.Name) return false;
  // Every argument is checked, not only the first: one existing path is enough. With "pictaro
  // a.jpg typo", the window opens if a.jpg exists.
  for (const std::string& a : args) {
    std::error_code ec;
    if (std::filesystem::exists(a, ec)) return true;
  }
  return false;
}

int RunCli(const std::vector<std::string>& args, CliContext& ctx) {
  // Top-level help and --version are answered here, before the settings warning sink is installed.
  if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    PrintHelp(ctx.Out);
    return kExitOk;
  }
  if (args[0] == "--version") {
    ctx.Out << "Kestrelle Pictaro " << PICTARO_VERSION << "\n";
    return kExitOk;
  }
  // Damaged settings files and unreadable stored passwords are named on
  // stderr as they are found.
  TScopedSettingsWarningSink warnings([&ctx](const std::string& text) { ctx.Err << "pictaro: warning: " << text << "\n"; });
  for (const auto& c : kCommands)
    if (args[0] == c.Name) return RunCommand(c, std::vector<std::string>(args.begin() + 1, args.end()), ctx);
  // Reached by any first argument that names no command, including a path main did not hand to the
  // window.
  return UsageError(ctx, "", "unknown command \"" + args[0] + "\" (and no file or folder of that name)");
}

}  // namespace pictaro::cli
