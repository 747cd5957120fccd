/*
 * Turns a folder the user typed into an absolute path rooted at the home folder.
 */
#include "core/util/typed_folder.h"

#include "core/platform/folders.h"

namespace pictaro {

std::string AbsoluteTypedFolder(std::string_view typed) {
  if (typed.empty() || typed.front() == '/') return std::string(typed);
  if (typed == "~") return HomeFolder();
  // substr(1) keeps the slash: "~/Pics" becomes the home folder plus "/Pics".
  if (typed.starts_with("~/")) return HomeFolder() + std::string(typed.substr(1));
  return HomeFolder() + "/" + std::string(typed);
}

}  // namespace pictaro
