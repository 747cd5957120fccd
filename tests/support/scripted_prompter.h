/*
 * Implements Prompter with no window. Each call appends what was shown to Shown and takes its
 * reply from the front of the matching queue. A test queues answers in the order the code will
 * ask, then checks the texts it saw.
 */
#pragma once
// A prompter for tests: answers from a script and records every text shown.
#include <deque>
#include <string>
#include <vector>

#include "core/prompter.h"

namespace pictaro::test {

struct ShownPrompt {
  std::string Kind;  // "message", "yesno", "yesnocancel" or "text"
  std::string Caption;
  std::string Text;
  PromptIcon Icon = PromptIcon::None;
};

class ScriptedPrompter final : public Prompter {
 public:
  std::deque<bool> YesNoAnswers;                    // default No when empty
  std::deque<PromptAnswer> YesNoCancelAnswers;      // default Cancel when empty
  std::deque<std::optional<std::string>> TextAnswers;  // default cancel when empty
  std::vector<ShownPrompt> Shown;

  void ShowMessage(const std::string& caption, const std::string& text, PromptIcon icon) override {
    Shown.push_back({"message", caption, text, icon});
  }
  // Recording happens before the answer is taken, so Shown also lists prompts that got the default
  // reply.
  bool AskYesNo(const std::string& caption, const std::string& text, PromptIcon icon) override {
    Shown.push_back({"yesno", caption, text, icon});
    if (YesNoAnswers.empty()) return false;
    bool a = YesNoAnswers.front();
    YesNoAnswers.pop_front();
    return a;
  }
  PromptAnswer AskYesNoCancel(const std::string& caption, const std::string& text, PromptIcon icon) override {
    Shown.push_back({"yesnocancel", caption, text, icon});
    if (YesNoCancelAnswers.empty()) return PromptAnswer::Cancel;
    PromptAnswer a = YesNoCancelAnswers.front();
    YesNoCancelAnswers.pop_front();
    return a;
  }
  // The third and fourth arguments are ignored, and the prompt text is recorded under Text with no
  // icon.
  std::optional<std::string> AskText(const std::string& caption, const std::string& prompt, const std::string&,
                                     bool) override {
    Shown.push_back({"text", caption, prompt, PromptIcon::None});
    if (TextAnswers.empty()) return std::nullopt;
    auto a = TextAnswers.front();
    TextAnswers.pop_front();
    return a;
  }
};

}  // namespace pictaro::test
