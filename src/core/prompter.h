#pragma once
// Everything core asks or tells the user goes through this interface: the
// window implements it with message boxes and dialogs, the command line with
// the terminal, and tests with a script of answers that records every text.
#include <optional>
#include <string>

namespace pictaro {

enum class PromptIcon { None, Information, Warning, Error, Question };
enum class PromptAnswer { Yes, No, Cancel };

class Prompter {
 public:
  virtual ~Prompter() = default;
  // A message box with an OK button.
  virtual void ShowMessage(const std::string& caption, const std::string& text, PromptIcon icon) = 0;
  // A Yes/No question; true for Yes.
  virtual bool AskYesNo(const std::string& caption, const std::string& text, PromptIcon icon) = 0;
  // A Yes/No/Cancel question. A prompter without such a box asks Yes/No,
  // and its answers are never Cancel.
  virtual PromptAnswer AskYesNoCancel(const std::string& caption, const std::string& text, PromptIcon icon) {
    return AskYesNo(caption, text, icon) ? PromptAnswer::Yes : PromptAnswer::No;
  }
  // A one-line input box; empty when cancelled. With `secret`, the text is not echoed.
  virtual std::optional<std::string> AskText(const std::string& caption, const std::string& prompt,
                                             const std::string& initial, bool secret) = 0;
};

}  // namespace pictaro
