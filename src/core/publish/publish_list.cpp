/*
 * Keeps the publishing window's file list free of duplicates when paths are added and asks before
 * an entry is removed. Both functions return the index the window should select next.
 */
#include "core/publish/publish_list.h"

#include <unordered_map>

namespace pictaro {

int AddToPublishList(std::vector<std::string>& list, const std::vector<std::string>& paths) {
  if (paths.empty()) return -1;
  // Each listed path by its place, so adding thousands of files to a long
  // list costs one look-up each.
  std::unordered_map<std::string, int> places;
  // Assumes `list` holds no duplicates; if it did, emplace keeps the first index.
  places.reserve(list.size() + paths.size());
  for (std::size_t i = 0; i < list.size(); ++i) places.emplace(list[i], static_cast<int>(i));
  int selected = -1;
  for (const auto& p : paths) {
    auto [it, added] = places.emplace(p, static_cast<int>(list.size()));
    if (added) list.push_back(p);
    // A path already listed, or repeated in `paths`, still becomes the selection: list [a, b] with
    // paths [b] returns 1 and leaves the list unchanged.
    selected = it->second;
  }
  return selected;
}

int RemoveFromPublishList(std::vector<std::string>& list, int selected, Prompter& ask) {
  // An index out of range is returned as it is, without asking.
  if (selected < 0 || selected >= static_cast<int>(list.size())) return selected;
  const std::string& path = list[static_cast<std::size_t>(selected)];
  if (!ask.AskYesNo("FTP Upload", "Do you really want to delete \"" + path + "\" from the publish list?",
                    PromptIcon::Question))
    return selected;
  list.erase(list.begin() + selected);
  if (list.empty()) return -1;
  // Example: removing index 2 of [a, b, c] returns 1; removing index 0 of [a, b] returns 0.
  return selected > 0 ? selected - 1 : 0;
}

}  // namespace pictaro
