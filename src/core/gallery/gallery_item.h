#pragma once
// One image of a gallery once its pictures are in the output folder.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "core/gallery/gallery_names.h"
#include "imaging/photo_info.h"

namespace pictaro {

struct TGalleryItem {
  std::string Source;
  TGalleryNames Names;
  std::optional<std::uintmax_t> Size;  // shown by "Show Image Size"
  int Width = 0;                       // shown by "Show Image Dimensions"
  int Height = 0;
  // Modern: the pixel size of each picture written, by file name, and what
  // the source's metadata says for its caption.
  std::map<std::string, std::pair<int, int>> PictureSizes;
  TPhotoInfo Info;
};

}  // namespace pictaro
