#pragma once
#include <string>

namespace pictaro {

class Prompter;

// True when `folder` exists or could be created with all missing parents.
// Otherwise, unless `silent`, shows the "Could Not Create Folder" message,
// and sets `reason` (when given) to the system's reason.
bool EnsureFolder(const std::string& folder, bool silent, Prompter* prompter, std::string* reason = nullptr);
// Creates the folder that holds `file` when it is missing (no message).
bool EnsureParentFolder(const std::string& file);

}  // namespace pictaro
