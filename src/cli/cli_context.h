#pragma once
// What every subcommand gets: the streams, the prompter and the terminal facts.
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/args.h"

namespace pictaro {
class Prompter;
}

namespace pictaro::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;  // some work failed; each failure named on stderr
inline constexpr int kExitUsage = 2;   // bad usage or unreadable settings
inline constexpr int kExitInterrupted = 130;  // stopped with Ctrl-C, as shells report 128 + SIGINT

struct CliContext {
  std::ostream& Out;
  std::ostream& Err;
  std::istream& In;
  Prompter& Ask;
  bool StderrIsTerminal = false;
  // --quiet (any command): Out goes nowhere unless --json asked for it, and
  // the command keeps its notes and progress off Err; errors and warnings
  // still reach Err, and the exit status tells the outcome.
  bool Quiet = false;
};

using CommandFn = int (*)(const std::vector<std::string>& args, CliContext& ctx);

struct Command {
  const char* Name;
  const char* Summary;  // one line for the command list of --help
  CommandFn Run;
  std::vector<OptionSpec> (*Options)() = nullptr;  // the options its parser takes
};

// Prints "pictaro CMD: message" and the hint to --help; returns kExitUsage.
int UsageError(CliContext& ctx, const std::string& command, const std::string& message);

// How every command starts: parses `args` by `specs` into `a`. Returns the
// exit status when the command ends here (a usage error; --help, after
// printing the help text or running `printHelp`), nothing when it goes on.
std::optional<int> StartCommand(const std::vector<std::string>& args, const std::vector<OptionSpec>& specs,
                                CliContext& ctx, const std::string& command, const std::function<void()>& printHelp,
                                ParsedArgs& a);
std::optional<int> StartCommand(const std::vector<std::string>& args, const std::vector<OptionSpec>& specs,
                                CliContext& ctx, const std::string& command, std::string_view help, ParsedArgs& a);

}  // namespace pictaro::cli
