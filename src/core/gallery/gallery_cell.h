#pragma once
// The text of one table cell of a gallery page.
#include <cstdint>
#include <optional>
#include <string>

#include "core/settings/gallery_settings.h"

namespace pictaro {

struct TGalleryCellData {
  std::string Thumbnail;  // file name of the thumbnail
  std::string Target;     // file name of the smaller original or plain copy
  std::string LinkPage;   // file name the picture links to
  std::optional<std::uintmax_t> Size;  // bytes shown by "Show Image Size"; none leaves the piece out
  int Width = 0;          // pixel size shown by "Show Image Dimensions"
  int Height = 0;
};

// The image-alignment attribute: ` align = "left"`, or empty for "Default".
std::string ImageAlignAttribute(const GallerySettings& s);

// One line: the linked thumbnail and the chosen name, size and dimension
// lines. File names in href and src are URL-encoded, the shown name is
// HTML-escaped.
std::string GalleryCellText(const GallerySettings& s, const TGalleryCellData& c);

}  // namespace pictaro
