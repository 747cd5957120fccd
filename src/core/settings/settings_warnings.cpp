/*
 * Keeps one process-wide warning state behind a mutex. Each distinct text goes once to the
 * installed sink, or is queued until TakeSettingsWarnings or ShowSettingsWarnings drains it.
 */
#include "core/settings/settings_warnings.h"

#include <mutex>
#include <set>

#include "core/prompter.h"

namespace pictaro {
namespace {

struct TWarningState {
  std::mutex mutex;
  TSettingsWarningSink sink;
  std::vector<std::string> waiting;
  std::set<std::string> reported;
};

TWarningState& State() {
  static TWarningState state;
  return state;
}

}  // namespace

void ReportSettingsWarning(const std::string& text) {
  TWarningState& s = State();
  TSettingsWarningSink sink;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    // Duplicates stop here even while the first copy is still waiting. Texts already taken stay
    // recorded and are never passed on again.
    if (!s.reported.insert(text).second) return;
    if (!s.sink) {
      s.waiting.push_back(text);
      return;
    }
    // A copy, so the call below still has a sink if another thread swaps it meanwhile.
    sink = s.sink;
  }
  sink(text);  // outside the lock: a sink may show a window or read settings
}

TSettingsWarningSink SetSettingsWarningSink(TSettingsWarningSink sink) {
  TWarningState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  std::swap(s.sink, sink);
  return sink;
}

std::vector<std::string> TakeSettingsWarnings() {
  TWarningState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  std::vector<std::string> out;
  out.swap(s.waiting);
  return out;
}

void ShowSettingsWarnings(Prompter& prompter) {
  std::vector<std::string> warnings = TakeSettingsWarnings();
  if (warnings.empty()) return;
  std::string text;
  for (auto& w : warnings) {
    if (!text.empty()) text += "\n\n";
    // Capitalises an ASCII lowercase first letter and ends each warning with a full stop: "file x
    // set aside" becomes "File x set aside.".
    w.front() = static_cast<char>(w.front() >= 'a' && w.front() <= 'z' ? w.front() - 'a' + 'A' : w.front());
    text += w + ".";
  }
  prompter.ShowMessage("Settings", text, PromptIcon::Warning);
}

}  // namespace pictaro
