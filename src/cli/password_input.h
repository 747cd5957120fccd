#pragma once
// Passwords on the command line come from a file, from standard input or
// from a prompt without echo — never from an argument, which other users
// can read in the process list and which shells keep in their history.
#include <optional>
#include <string>
#include <vector>

#include "cli/args.h"
#include "cli/cli_context.h"

namespace pictaro::cli {

// The option specs: --password-file FILE, --password-stdin, --ask-password.
std::vector<OptionSpec> PasswordOptionSpecs();
// The password the options give; nothing when none was used. With
// `promptWhenNone`, an interactive terminal is asked even without options.
// On failure `error` says why.
std::optional<std::string> ReadPasswordOption(const ParsedArgs& a, CliContext& ctx, const std::string& prompt,
                                              bool promptWhenNone, std::string* error);

}  // namespace pictaro::cli
