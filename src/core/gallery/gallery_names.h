#pragma once
// The names of the files a gallery writes into its output folder.
#include <set>
#include <unordered_map>
#include <string>
#include <vector>

#include "core/settings/gallery_settings.h"

namespace pictaro {

struct TGalleryNames {
  std::string Thumbnail;  // "tn_" + base + ".gif"/".jpg", lower-cased with Lowercase
  std::string Smaller;    // the thumbnail's name with "_sm" before its extension
  std::string PlainCopy;  // the source's own file name, never lower-cased
  std::string Target;     // Smaller with SmallerOrg, else PlainCopy
  std::string LinkPage;   // Target with the page extension instead of its own
  // Modern pages only (else empty): the thumbnail and the display copy at
  // twice the size ("tn_x@2x.jpg", "tn_x_sm@2x.jpg") and, without
  // SmallerOrg, the whole picture ("tn_x_full.jpg"); Target is then the
  // display copy. With WebP each JPEG has a ".webp" twin (WebpTwin).
  std::string Thumbnail2x;
  std::string Smaller2x;
  std::string Full;

  friend bool operator==(const TGalleryNames&, const TGalleryNames&) = default;
};

// The WebP picture offered before a Modern JPEG picture: the same name with ".webp".
std::string WebpTwin(const std::string& jpegName);

// Every picture file a Modern gallery writes for one image (JPEGs, then
// their WebP twins when WebP is chosen).
std::vector<std::string> ModernPictureNames(const TGalleryNames& n, const GallerySettings& s);

// The names of the files every Modern gallery holds once.
inline constexpr const char* kModernStyleSheet = "gallery.css";
inline constexpr const char* kModernScript = "gallery.js";

// The names made from `source`. With `number` 2 or more, "_" + number goes
// after the base name (x.jpg gives tn_x_2.gif, x_2.jpg and so on).
TGalleryNames GalleryFileNames(const std::string& source, const GallerySettings& s, int number = 1);

// The file name of gallery page n of `pages`: prefix + n + extension, or
// prefix + extension when there is one page. A "/" in the prefix becomes
// "_", so every page lands in the output folder. Modern pages are
// "index" + extension, then "page2" + extension and so on.
std::string PageFileName(const GallerySettings& s, int n, int pages);

// Gives each image of one gallery names that no earlier image has and that
// no source lying in the output folder has (both ignoring letter case), so
// nothing in one gallery overwrites anything else of it. A link page whose
// name could be a gallery page's gets "_img" before its extension.
class TGalleryNamer {
 public:
  // `maxPages`: the most pages this gallery can have. `sourcesInFolder`:
  // file names of sources that lie in the output folder.
  TGalleryNamer(const GallerySettings& s, int maxPages, const std::vector<std::string>& sourcesInFolder);

  // `inFolder`: the source itself lies in the output folder (its plain copy
  // is then the source itself, which is allowed).
  TGalleryNames Next(const std::string& source, bool inFolder);

  bool IsPageName(const std::string& name) const;

 private:
  std::vector<std::string> Produced(const TGalleryNames& n) const;
  bool Free(const TGalleryNames& n, const std::string& ownName) const;

  const GallerySettings& s_;
  int maxPages_;
  std::set<std::string> taken_;     // lower-cased
  std::set<std::string> reserved_;  // lower-cased names of sources in the output folder
  // The number last given to a source file name (and whether that source
  // lay in the output folder): every lower number was taken then and still
  // is, so the search for the next one starts after it. Many sources of one
  // name (IMG_0001.jpg from many folders) then cost no more than different names.
  std::unordered_map<std::string, int> lastNumber_;
};

}  // namespace pictaro
