#pragma once
// The subcommands of `pictaro`. Each takes the arguments after its name.
#include <span>
#include <string>
#include <vector>

#include "cli/args.h"
#include "cli/cli_context.h"
#include "cli/console_prompter.h"

namespace pictaro::cli {

int CmdSummary(const std::vector<std::string>& args, CliContext& ctx);
int CmdPreset(const std::vector<std::string>& args, CliContext& ctx);
int CmdConvert(const std::vector<std::string>& args, CliContext& ctx);
int CmdGallery(const std::vector<std::string>& args, CliContext& ctx);
int CmdImage(const std::vector<std::string>& args, CliContext& ctx);
int CmdInfo(const std::vector<std::string>& args, CliContext& ctx);
int CmdProfile(const std::vector<std::string>& args, CliContext& ctx);
int CmdFirewall(const std::vector<std::string>& args, CliContext& ctx);
int CmdUpload(const std::vector<std::string>& args, CliContext& ctx);
int CmdCompletion(const std::vector<std::string>& args, CliContext& ctx);

// The options each command's parser takes (for the parser and for the
// shell completion scripts).
std::vector<OptionSpec> SummaryOptionSpecs();
std::vector<OptionSpec> PresetOptionSpecs();
std::vector<OptionSpec> ConvertOptionSpecs();
std::vector<OptionSpec> GalleryOptionSpecs();
std::vector<OptionSpec> ImageOptionSpecs();
std::vector<OptionSpec> InfoOptionSpecs();
std::vector<OptionSpec> ProfileOptionSpecs();
std::vector<OptionSpec> FirewallOptionSpecs();
std::vector<OptionSpec> UploadOptionSpecs();

// The table of subcommands, in the order --help lists them.
std::span<const Command> Commands();

// True when the arguments ask for the window: none at all, or files and
// folders to open in it (the first is no command, no option and not "help",
// and at least one of them exists). Anything else is for the command line.
bool OpensWindow(const std::vector<std::string>& args);

// Runs the command line (arguments after the program name).
int RunCli(const std::vector<std::string>& args, CliContext& ctx);

}  // namespace pictaro::cli
