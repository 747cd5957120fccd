#include "core/gallery/output_folder_check.h"

#include <filesystem>

#include "core/prompter.h"

namespace pictaro {

TOutputFolderCheck CheckGalleryOutputFolder(const std::string& folder, Prompter& prompter) {
  if (folder.find_first_not_of(' ') == std::string::npos) {
    prompter.ShowMessage("", "You must enter an output folder.", PromptIcon::Warning);
    return TOutputFolderCheck::EmptyFolder;
  }
  std::error_code ec;
  if (std::filesystem::is_directory(folder, ec)) return TOutputFolderCheck::Proceed;
  // No and Cancel both stay on the page: without the folder there is
  // nowhere to write the gallery.
  if (prompter.AskYesNoCancel("Confirm", "The output folder does not exist, would you like to create it?",
                              PromptIcon::Question) != PromptAnswer::Yes)
    return TOutputFolderCheck::Stay;
  std::filesystem::create_directories(folder, ec);
  if (std::filesystem::is_directory(folder, ec)) return TOutputFolderCheck::Proceed;
  prompter.ShowMessage("", "The output folder could not be created.", PromptIcon::Error);
  return TOutputFolderCheck::Stay;
}

}  // namespace pictaro
