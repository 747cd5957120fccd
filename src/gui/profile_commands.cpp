/*
 * Runs the profile dialog on a profile and saves the result. A wait cursor is shown while the
 * dialog is built and while the save runs, but not while the dialog waits for the user. A failed
 * save becomes an error message and an empty result.
 */
#include "gui/profile_commands.h"

#include <QApplication>

#include "base/file_error.h"
#include "core/prompter.h"

namespace pictaro::gui {
namespace {

// The busy cursor while the dialog is made and while the result is stored,
// also when an error interrupts that.
class BusyCursor {
 public:
  BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~BusyCursor() { QApplication::restoreOverrideCursor(); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace

std::optional<std::string> RunProfileDialog(Prompter& ask, QWidget* parent, TServerFrm::Mode mode,
                                            TProfile& profile, const std::vector<std::string>& existingNames) {
  // The cursor is held in an optional so it can be dropped before the modal exec and taken again
  // after OK.
  std::optional<BusyCursor> busy(std::in_place);
  TServerFrm dlg(ask, mode, existingNames, parent);
  dlg.LoadFrom(profile);
  busy.reset();
  if (dlg.exec() != QDialog::Accepted) return std::nullopt;
  busy.emplace();
  std::string oldName = profile.ProfileName;
  std::string name = dlg.ProfileNameTyped();
  dlg.StoreTo(profile);
  try {
    profile.Save(name, mode == TServerFrm::Mode::Edit ? oldName : std::string());
  } catch (const FileError& e) {
    // The cursor goes before the message box, so the user does not see a wait cursor over a box
    // that needs an answer.
    busy.reset();
    ask.ShowMessage("Server Profile",
                    "The server profile \"" + name + "\" could not be stored in " + e.Path() + ": " + e.Reason(),
                    PromptIcon::Error);
    return std::nullopt;
  }
  return name;
}

}  // namespace pictaro::gui
