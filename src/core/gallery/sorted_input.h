#pragma once
#include <string>
#include <vector>

namespace pictaro {

// The gallery's image order: full paths sorted without regard to letter
// case, by the collation of the user's locale (LC_COLLATE / LANG; byte order
// in the C locale); paths equal but for case keep a fixed order.
std::vector<std::string> SortedGalleryInput(std::vector<std::string> files);

}  // namespace pictaro
