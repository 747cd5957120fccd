// The one executable: without arguments, or with files and folders, it
// opens the window; with a subcommand it works headless.
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

#include "cli/commands.h"
#include "cli/console_prompter.h"

#ifdef PICTARO_HAVE_GUI
#include "gui/run_gui.h"
#endif

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // run.sh asks whether this build has a window before starting it.
  if (args.size() == 1 && args[0] == "--has-window") {
#ifdef PICTARO_HAVE_GUI
    return 0;
#else
    return 1;
#endif
  }
#ifdef PICTARO_HAVE_GUI
  if (pictaro::cli::OpensWindow(args)) return pictaro::gui::RunGui(argc, argv, args);
#endif
  pictaro::cli::ConsolePrompter prompter(std::cin, std::cerr, ::isatty(STDIN_FILENO) != 0);
  pictaro::cli::CliContext ctx{std::cout, std::cerr, std::cin, prompter, ::isatty(STDERR_FILENO) != 0};
  return pictaro::cli::RunCli(args, ctx);
}
