#include "core/publish/publish_list.h"

#include <algorithm>

namespace pictaro {

int AddToPublishList(std::vector<std::string>& list, const std::vector<std::string>& paths) {
  int selected = -1;
  for (const auto& p : paths) {
    auto it = std::find(list.begin(), list.end(), p);
    if (it == list.end()) {
      list.push_back(p);
      selected = static_cast<int>(list.size()) - 1;
    } else {
      selected = static_cast<int>(it - list.begin());
    }
  }
  return selected;
}

int RemoveFromPublishList(std::vector<std::string>& list, int selected, Prompter& ask) {
  if (selected < 0 || selected >= static_cast<int>(list.size())) return selected;
  const std::string& path = list[static_cast<std::size_t>(selected)];
  if (!ask.AskYesNo("FTP Upload", "Do you really want to delete \"" + path + "\" from the publish list?",
                    PromptIcon::Question))
    return selected;
  list.erase(list.begin() + selected);
  if (list.empty()) return -1;
  return selected > 0 ? selected - 1 : 0;
}

}  // namespace pictaro
