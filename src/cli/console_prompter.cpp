/*
 * Answers the core's Prompter questions on a console. Messages and questions go to the error
 * stream, and answers are read a line at a time from the input stream. NoEcho hides typed secrets
 * while a terminal is attached. Without an interactive input, a Yes/No question is answered No and
 * a text question gets no answer.
 */
#include "cli/console_prompter.h"

#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace pictaro::cli {
namespace {

// Message texts use "\r\n" and "\n"; a terminal wants plain newlines.
std::string PlainLines(std::string text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
  return out;
}

// Turns terminal echo off for the lifetime of the object.
class NoEcho {
 public:
  // Active only when stdin is a terminal whose settings could be read; otherwise neither
  // constructor nor destructor changes anything.
  NoEcho() : active_(::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &saved_) == 0) {
    if (!active_) return;
    termios quiet = saved_;
    quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
  }
  ~NoEcho() {
    if (active_) ::tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
  }

 private:
  termios saved_{};
  bool active_;
};

}  // namespace

void ConsolePrompter::ShowMessage(const std::string& caption, const std::string& text, PromptIcon icon) {
  // Under --quiet only information is suppressed; warnings and errors still print.
  if (quiet_ && icon == PromptIcon::Information) return;
  err_ << "pictaro: " << (caption.empty() ? "" : caption + ": ") << PlainLines(text) << "\n";
}

bool ConsolePrompter::AskYesNo(const std::string& caption, const std::string& text, PromptIcon /*icon*/) {
  // --yes answers before interactivity is checked, so scripts without a terminal still get Yes.
  if (answerYes_) return true;
  if (!interactive_) {
    err_ << "pictaro: " << caption << ": " << PlainLines(text) << "\n"
         << "pictaro: no terminal to answer on; answered No (" << noTerminalHint_ << ")\n";
    return false;
  }
  err_ << PlainLines(text) << " [y/N] " << std::flush;
  std::string line;
  if (!std::getline(in_, line)) return false;
  // Any other answer, an empty line (the [y/N] default) or end of input means No.
  return line == "y" || line == "Y" || line == "yes" || line == "Yes";
}

std::optional<std::string> ConsolePrompter::AskText(const std::string& /*caption*/, const std::string& prompt,
                                                    const std::string& /*initial*/, bool secret) {
  if (!interactive_) return std::nullopt;
  err_ << PlainLines(prompt) << " " << std::flush;
  std::string line;
  bool ok;
  if (secret) {
    // Echo comes back when quiet leaves this block. The newline stands in for the one the unechoed
    // Enter did not show.
    NoEcho quiet;
    ok = static_cast<bool>(std::getline(in_, line));
    err_ << "\n";
  } else {
    ok = static_cast<bool>(std::getline(in_, line));
  }
  if (!ok) return std::nullopt;
  return line;
}

}  // namespace pictaro::cli
