#pragma once
// The record a Modern gallery keeps beside its first page of what it was
// made from: per picture its source (path, size, modification time), the
// names and pixel sizes of the files made from it and its caption data, and
// the settings the pictures depend on; also the other files the gallery
// wrote (pages, stylesheet, script). Generating into the folder again
// re-makes only the pictures whose source or settings changed and removes
// the files of pictures that left the gallery: only files named here.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/gallery/gallery_names.h"
#include "core/settings/gallery_settings.h"
#include "imaging/photo_info.h"

namespace pictaro {

// A hidden name: `pictaro upload --recurse` leaves it out, so the local
// paths it holds never reach the web server.
inline constexpr const char* kGalleryManifest = ".pictaro-gallery";

struct TManifestPicture {
  std::string Source;  // as the gallery was given it
  std::uintmax_t SourceSize = 0;
  std::int64_t SourceTime = 0;  // modification time, nanoseconds since the epoch
  TGalleryNames Names;
  int Width = 0;  // what the pages show as the image's size
  int Height = 0;
  // The picture files in the order of ModernPictureNames, with their pixel sizes.
  std::vector<std::string> Pictures;
  std::vector<std::pair<int, int>> PictureSizes;
  TPhotoInfo Info;

  friend bool operator==(const TManifestPicture&, const TManifestPicture&) = default;
};

struct TGalleryManifest {
  std::string Settings;  // GalleryPictureSettings of the run that made the pictures
  std::vector<TManifestPicture> Pictures;
  std::vector<std::string> Files;  // the other files written: pages, stylesheet, script
  std::vector<std::string> Albums;  // folders of albums inside, each with its own manifest

  friend bool operator==(const TGalleryManifest&, const TGalleryManifest&) = default;
};

// The settings a picture file depends on, as one line: a picture made under
// a different line is made again.
std::string GalleryPictureSettings(const GallerySettings& s);

std::string FormatGalleryManifest(const TGalleryManifest& m);
// nullopt for anything that is not a complete manifest of this program
// (another program's file, a damaged or cut one): the gallery is then made
// in full and nothing is removed.
std::optional<TGalleryManifest> ParseGalleryManifest(std::string_view text);

// A name the manifest may let the generation remove: a plain file name in
// the gallery's folder (no folder part, not "." or "..", not the manifest).
bool IsRemovableGalleryName(const std::string& name);

// Every file a manifest names, pictures, photo pages and other files.
std::vector<std::string> ManifestFileNames(const TGalleryManifest& m);

}  // namespace pictaro
