#pragma once
// Small copies of pictures for the add-images dialog's preview and the file
// list's thumbnails: read with the engine as cheaply as the format allows
// (a JPEG is decoded at 1/2, 1/4 or 1/8 of its size when that still covers
// the box), turned upright by the camera's orientation and shrunk to fit.
#include <string>

#include "imaging/image_component.h"

namespace pictaro {

struct TSmallPictureInfo {
  int FullWidth = 0;   // the picture's size as a full read gives it
  int FullHeight = 0;
  std::string Format;  // "JPEG", "PNG", ... the reader that read it
};

// Reads `path` into `image`, at most `box` x `box` pixels, proportions kept
// (a picture that fits already is left at its size). Returns "" or the
// reason the file could not be read; on failure the image is empty. Never
// throws for a bad file, a missing file or a picture too big for memory.
std::string LoadSmallPicture(const std::string& path, int box, TImageComponent& image, TSmallPictureInfo& info);

}  // namespace pictaro
