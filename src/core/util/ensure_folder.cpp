/*
 * Makes sure a folder exists by creating it with its parents, reporting a failure silently through
 * `reason` or through a message box.
 */
#include "core/util/ensure_folder.h"

#include <filesystem>
#include <system_error>

#include "core/prompter.h"

namespace pictaro {

bool EnsureFolder(const std::string& folder, bool silent, Prompter* prompter, std::string* reason) {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::string why = "no folder given";
  if (!folder.empty()) {
    // A missing path sets ec here; create_directories then overwrites ec with its own outcome.
    if (fs::is_directory(folder, ec)) return true;
    fs::create_directories(folder, ec);
    // Without a system error, the path is taken to exist as something other than a folder.
    why = ec ? ec.message() : std::string("exists and is not a folder");
    // Success is judged by checking again, so a folder that exists by now counts whatever ec said.
    if (fs::is_directory(folder, ec)) return true;
  }
  if (reason) *reason = why;
  if (!silent && prompter) {
    prompter->ShowMessage("Could Not Create Folder",
                          "The Folder: \n\n" + folder + "\n\n" + "does not exist and could not be created.\n\n" +
                              "Please check that the path name does not contain the" + " following characters:\n\n" +
                              "/ * ? \" < > |",
                          PromptIcon::Warning);
  }
  return false;
}

bool EnsureParentFolder(const std::string& file) {
  auto slash = file.find_last_of('/');
  // With no slash, or only the root slash, there is nothing to create. "/a/b.txt" ensures "/a".
  if (slash == std::string::npos || slash == 0) return true;
  return EnsureFolder(file.substr(0, slash), true, nullptr);
}

}  // namespace pictaro
