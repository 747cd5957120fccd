#pragma once
// One image of a gallery once its pictures are in the output folder.
#include <cstdint>
#include <optional>
#include <string>

#include "core/gallery/gallery_names.h"

namespace pictaro {

struct TGalleryItem {
  std::string Source;
  TGalleryNames Names;
  std::optional<std::uintmax_t> Size;  // shown by "Show Image Size"
  int Width = 0;                       // shown by "Show Image Dimensions"
  int Height = 0;
};

}  // namespace pictaro
