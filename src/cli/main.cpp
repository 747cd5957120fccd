// The one command: without arguments, or with files and folders, it opens
// the window (the program pictaro-window beside it, started in its place);
// with a subcommand it works headless, without loading Qt.
#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

#include "cli/commands.h"
#include "cli/console_prompter.h"
#include "core/platform/folders.h"

namespace {

std::string WindowProgram() { return pictaro::ProgramFolder() + "pictaro-window"; }

bool HasWindow() { return ::access(WindowProgram().c_str(), X_OK) == 0; }

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // run.sh asks whether this build has a window before starting it.
  if (args.size() == 1 && args[0] == "--has-window") return HasWindow() ? 0 : 1;
  if (pictaro::cli::OpensWindow(args) && HasWindow()) {
    const std::string window = WindowProgram();
    ::execv(window.c_str(), argv);
    std::cerr << "pictaro: cannot start the window " << window << ": " << std::strerror(errno) << "\n";
    return 1;
  }
  pictaro::cli::ConsolePrompter prompter(std::cin, std::cerr, ::isatty(STDIN_FILENO) != 0);
  pictaro::cli::CliContext ctx{std::cout, std::cerr, std::cin, prompter, ::isatty(STDERR_FILENO) != 0};
  return pictaro::cli::RunCli(args, ctx);
}
