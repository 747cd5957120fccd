#pragma once
// The publishing window's list of files: adding without duplicates and
// removing with a question. Paths compare exactly: on Linux A.JPG and
// a.jpg are two files.
#include <string>
#include <vector>

#include "core/prompter.h"

namespace pictaro {

// Appends each path not yet listed; returns the index of the last path
// handled (the entry to select), -1 when `paths` is empty.
int AddToPublishList(std::vector<std::string>& list, const std::vector<std::string>& paths);
// Asks "Do you really want to delete "path" from the publish list?"; on Yes
// removes the entry and returns the entry to select next (the previous one,
// or the first), -1 when the list is now empty. Without a selection or on
// No, returns `selected` unchanged.
int RemoveFromPublishList(std::vector<std::string>& list, int selected, Prompter& ask);

}  // namespace pictaro
