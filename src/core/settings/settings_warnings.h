#pragma once
// Warnings about the settings files, found while reading or writing them: a
// damaged file set aside, a stored password that cannot be decoded. The core
// reports them here; the command line prints each on stderr at once, the
// window shows those waiting in one message.
#include <functional>
#include <string>
#include <vector>

namespace pictaro {

class Prompter;

using TSettingsWarningSink = std::function<void(const std::string& text)>;

// Passes the warning to the sink, or keeps it for TakeSettingsWarnings when
// there is none. A text already reported in this process is dropped, so a
// file read many times is reported once.
void ReportSettingsWarning(const std::string& text);
// Installs the sink (an empty one keeps warnings waiting); returns the previous sink.
TSettingsWarningSink SetSettingsWarningSink(TSettingsWarningSink sink);
// The warnings waiting, oldest first; they are not given again.
std::vector<std::string> TakeSettingsWarnings();

// Shows the warnings waiting, if any, in one "Settings" message (a warning box
// in the window).
void ShowSettingsWarnings(Prompter& prompter);

// Installs a sink for the lifetime of the object and restores the previous one.
class TScopedSettingsWarningSink {
 public:
  explicit TScopedSettingsWarningSink(TSettingsWarningSink sink) : old_(SetSettingsWarningSink(std::move(sink))) {}
  ~TScopedSettingsWarningSink() { SetSettingsWarningSink(std::move(old_)); }
  TScopedSettingsWarningSink(const TScopedSettingsWarningSink&) = delete;
  TScopedSettingsWarningSink& operator=(const TScopedSettingsWarningSink&) = delete;

 private:
  TSettingsWarningSink old_;
};

}  // namespace pictaro
