#pragma once
// What a picture's own metadata says about it for a caption: its title and
// description (XMP dc:title/dc:description, else IPTC 2:05/2:120, else the
// Exif ImageDescription) and a line of capture data (date, camera, lens,
// exposure). Where the picture was taken is never read. Takes arbitrary
// blocks: damaged ones give nothing, nothing throws.
#include <string>

#include "imaging/format_params.h"

namespace pictaro {

struct TPhotoInfo {
  std::string Title;        // UTF-8, trimmed; empty when none
  std::string Description;  // UTF-8, trimmed; empty when none
  std::string Date;         // "2024-07-14 18:02" from DateTimeOriginal
  std::string Camera;       // "Canon EOS 80D" (make left out when the model repeats it)
  std::string Lens;         // "EF-S 18-55mm"
  std::string Exposure;     // "1/200 s · f/5.6 · ISO 100 · 35 mm"

  friend bool operator==(const TPhotoInfo&, const TPhotoInfo&) = default;
};

TPhotoInfo ReadPhotoInfo(const TPictureMetadata& metadata);

}  // namespace pictaro
