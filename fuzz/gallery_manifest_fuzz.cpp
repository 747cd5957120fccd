// The gallery manifest reader on arbitrary bytes: whatever it accepts
// survives being written and read again unchanged, and every name it lets
// the generation remove is a plain file name of the gallery's folder.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/gallery/gallery_manifest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto m = pictaro::ParseGalleryManifest(text);
  if (!m) return 0;
  for (const auto& name : pictaro::ManifestFileNames(*m))
    if (!pictaro::IsRemovableGalleryName(name)) __builtin_trap();
  auto again = pictaro::ParseGalleryManifest(pictaro::FormatGalleryManifest(*m));
  if (!again || !(*again == *m)) __builtin_trap();
  return 0;
}
