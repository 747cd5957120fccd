#pragma once
// The small page that shows one full picture with a link back to its gallery page.
#include <string>

#include "core/settings/gallery_settings.h"

namespace pictaro {

// The text of a link page: header, the "Back" link to `galleryPage`, an
// empty line, the picture `target`, and the closing tags (names are file
// names in the same folder).
std::string LinkPageText(const GallerySettings& s, const std::string& galleryPage, const std::string& target);

// Writes the link page for `target` as `linkPage` into `outFolder` (which
// ends with "/"), replacing an existing file atomically. Returns the link
// page's file name, or "" when it could not be written; `error` then says
// why, naming the file.
std::string WriteLinkPage(const GallerySettings& s, const std::string& galleryPage, const std::string& target,
                          const std::string& linkPage, const std::string& outFolder, std::string* error);

}  // namespace pictaro
