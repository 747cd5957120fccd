/*
 * Reads a password from one of three sources chosen by the options: the first line of a file, the
 * first line of standard input, or a prompt through the context's prompter. Giving more than one
 * source is an error. FirstLine cuts at the first newline and drops a trailing carriage return, so
 * a file with CRLF endings gives the same password as one with LF endings.
 */
#include "cli/password_input.h"

#include <istream>

#include "base/atomic_file.h"
#include "base/file_error.h"
#include "core/prompter.h"

namespace pictaro::cli {
namespace {

// For example, "secret\r\nmore" gives "secret". Text without a newline is kept whole, because find
// returns npos and substr then takes everything.
std::string FirstLine(const std::string& text) {
  std::string line = text.substr(0, text.find('\n'));
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace

std::vector<OptionSpec> PasswordOptionSpecs() {
  return {{"password-file", 0, true}, {"password-stdin", 0, false}, {"ask-password", 0, false}};
}

std::optional<std::string> ReadPasswordOption(const ParsedArgs& a, CliContext& ctx, const std::string& prompt,
                                              bool promptWhenNone, std::string* error) {
  int given = int(a.Has("password-file")) + int(a.Has("password-stdin")) + int(a.Has("ask-password"));
  if (given > 1) {
    *error = "use only one of --password-file, --password-stdin and --ask-password";
    return std::nullopt;
  }
  if (auto file = a.Value("password-file")) {
    try {
      return FirstLine(ReadWholeFile(*file, 1 << 16));
    } catch (const FileError& e) {
      *error = "cannot read the password file " + e.Path() + ": " + e.Reason();
      return std::nullopt;
    }
  }
  if (a.Has("password-stdin")) {
    std::string line;
    std::getline(ctx.In, line);
    return FirstLine(line);
  }
  // An empty result sets an error only when --ask-password was given. With promptWhenNone alone,
  // an empty result means no password rather than a failure.
  if (a.Has("ask-password") || promptWhenNone) {
    auto typed = ctx.Ask.AskText("Password", prompt, "", true);
    if (!typed && a.Has("ask-password")) *error = "no terminal to ask for the password on";
    return typed;
  }
  return std::nullopt;
}

}  // namespace pictaro::cli
