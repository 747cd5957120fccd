#pragma once
// A Prompter for work running on a worker thread: each question is asked on
// the thread of a UI object, and the worker waits for the answer. Once the
// window has been told to go quiet (it is closing), the work gets the
// cautious answers (No, cancel) without anything being shown.
#include <QObject>
#include <atomic>

#include "core/prompter.h"

namespace pictaro::gui {

class TUiThreadPrompter final : public Prompter {
 public:
  TUiThreadPrompter(QObject& uiObject, Prompter& ui, const std::atomic<bool>& quiet)
      : uiObject_(uiObject), ui_(ui), quiet_(quiet) {}

  void ShowMessage(const std::string& caption, const std::string& text, PromptIcon icon) override;
  bool AskYesNo(const std::string& caption, const std::string& text, PromptIcon icon) override;
  PromptAnswer AskYesNoCancel(const std::string& caption, const std::string& text, PromptIcon icon) override;
  std::optional<std::string> AskText(const std::string& caption, const std::string& prompt,
                                     const std::string& initial, bool secret) override;

 private:
  template <typename F>
  void Call(F&& fn);

  QObject& uiObject_;
  Prompter& ui_;
  const std::atomic<bool>& quiet_;
};

}  // namespace pictaro::gui
