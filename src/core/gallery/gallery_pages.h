#pragma once
// The second half of a generation: the numbered gallery pages and the link
// pages, from the images already in the output folder.
#include <string>
#include <vector>

#include "core/gallery/gallery_item.h"
#include "core/settings/gallery_settings.h"

namespace pictaro {

struct TPagePlan {
  int Count = 0;        // images the layout is made for (made, plus untried ones after a stop)
  bool Stopped = false; // the layout ends after the last made image, without empty cells
};

struct TPagesResult {
  std::vector<std::string> Produced;  // in order, see TGalleryResult
  std::vector<std::string> Failures;
  std::string FirstPage;              // path of page 1 when written
};

// Writes the pages of `items` into `outFolder` (ending with "/"). A page or
// link page that cannot be written is named in Failures; a cell whose link
// page is missing links to the picture itself.
TPagesResult WriteGalleryPages(const GallerySettings& s, const std::vector<TGalleryItem>& items, TPagePlan plan,
                               const std::string& outFolder);

}  // namespace pictaro
