/*
 * Forwards each prompt to the wrapped prompter on the UI object's thread and blocks the calling
 * thread until the answer comes back. While quiet_ is set, nothing is shown and each method
 * returns the default it started with.
 */
#include "gui/ui_thread_prompter.h"

#include <QThread>

namespace pictaro::gui {

template <typename F>
void TUiThreadPrompter::Call(F&& fn) {
  // Quiet is checked here and again when the call runs, because it can turn on while the call
  // waits in the UI thread's queue.
  if (quiet_) return;
  auto guarded = [this, &fn] {
    if (!quiet_) fn();
  };
  // A blocking queued call made from the UI thread itself would deadlock, so the call runs
  // directly there. Capturing `fn` by reference is valid because the other branch also blocks
  // until it finishes.
  if (QThread::currentThread() == uiObject_.thread()) guarded();
  else QMetaObject::invokeMethod(&uiObject_, guarded, Qt::BlockingQueuedConnection);
}

void TUiThreadPrompter::ShowMessage(const std::string& caption, const std::string& text, PromptIcon icon) {
  Call([&] { ui_.ShowMessage(caption, text, icon); });
}

bool TUiThreadPrompter::AskYesNo(const std::string& caption, const std::string& text, PromptIcon icon) {
  // Defaults returned when quiet: No here, Cancel and an empty optional below.
  bool answer = false;
  Call([&] { answer = ui_.AskYesNo(caption, text, icon); });
  return answer;
}

PromptAnswer TUiThreadPrompter::AskYesNoCancel(const std::string& caption, const std::string& text,
                                               PromptIcon icon) {
  PromptAnswer answer = PromptAnswer::Cancel;
  Call([&] { answer = ui_.AskYesNoCancel(caption, text, icon); });
  return answer;
}

std::optional<std::string> TUiThreadPrompter::AskText(const std::string& caption, const std::string& prompt,
                                                      const std::string& initial, bool secret) {
  std::optional<std::string> answer;
  Call([&] { answer = ui_.AskText(caption, prompt, initial, secret); });
  return answer;
}

}  // namespace pictaro::gui
