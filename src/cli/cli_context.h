#pragma once
// What every subcommand gets: the streams, the prompter and the terminal facts.
#include <iosfwd>
#include <string>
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

}  // namespace pictaro::cli
