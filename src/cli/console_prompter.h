#pragma once
// The prompter of the command line: messages go to stderr; questions are
// asked on the terminal, or answered by a flag (--yes) in scripts.
#include <iosfwd>
#include <string>

#include "core/prompter.h"

namespace pictaro::cli {

class ConsolePrompter final : public Prompter {
 public:
  ConsolePrompter(std::istream& in, std::ostream& err, bool interactive) : in_(in), err_(err), interactive_(interactive) {}

  // When set, every Yes/No question is answered Yes without asking.
  void AnswerYes(bool yes) { answerYes_ = yes; }
  // What to tell a script whose question was answered No for want of a
  // terminal (default: "use --yes to answer Yes").
  void NoTerminalHint(std::string hint) { noTerminalHint_ = std::move(hint); }
  // With --quiet: informational messages ("Upload Completed!") are not
  // shown; warnings, errors and questions still are.
  void Quiet(bool quiet) { quiet_ = quiet; }

  void ShowMessage(const std::string& caption, const std::string& text, PromptIcon icon) override;
  bool AskYesNo(const std::string& caption, const std::string& text, PromptIcon icon) override;
  std::optional<std::string> AskText(const std::string& caption, const std::string& prompt, const std::string& initial,
                                     bool secret) override;

 private:
  std::istream& in_;
  std::ostream& err_;
  bool interactive_;
  bool answerYes_ = false;
  bool quiet_ = false;
  std::string noTerminalHint_ = "use --yes to answer Yes";
};

}  // namespace pictaro::cli
