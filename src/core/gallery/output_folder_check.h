#pragma once
// The check of the gallery's output folder before the generation starts.
#include <string>

namespace pictaro {

class Prompter;

enum class TOutputFolderCheck {
  Proceed,      // the folder exists (or was just created): go on to the generation
  EmptyFolder,  // nothing typed: stay, with the focus in the folder field
  Stay,         // the user answered No or Cancel, or creating it failed: stay
};

// An empty text (after trimming spaces) shows "You must enter an output
// folder."; an existing folder proceeds; otherwise the user is asked (Yes, No,
// Cancel) whether to create it with all missing parents, and a failure to do so shows "The
// output folder could not be created.".
TOutputFolderCheck CheckGalleryOutputFolder(const std::string& folder, Prompter& prompter);

}  // namespace pictaro
