#pragma once
// The profile commands shared by the publishing window and TKSFTPUpload:
// the "Server Profile" dialog run on a profile, and the save that follows.
#include <optional>
#include <string>
#include <vector>

#include "gui/server_frm.h"

class QWidget;

namespace pictaro::gui {

// Shows the dialog on `profile` (add mode: with `existingNames` as the names
// in use; edit mode: the profile's own name may stay). On OK copies the
// controls back and saves the profile under the name typed; an edit that
// changed the name removes the record of the old name. Returns the saved
// name; nothing when cancelled or when the save failed (after a message).
std::optional<std::string> RunProfileDialog(Prompter& ask, QWidget* parent, TServerFrm::Mode mode,
                                            TProfile& profile, const std::vector<std::string>& existingNames);

}  // namespace pictaro::gui
