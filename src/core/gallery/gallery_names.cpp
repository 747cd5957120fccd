/*
 * Derives the output file names of each gallery image and page, and hands image names out so no
 * two clash. GalleryFileNames builds every name of one image from the source's file name and a
 * number: thumbnail, smaller copy, plain copy, target and link page. TGalleryNamer::Next tries
 * numbers upward from the last one used for that source name. It renames a link page that
 * IsPageName says could be a page, and accepts the first set that Free finds unclaimed. Accepted
 * names go into taken_, which every later call consults, so the order of the Next calls decides
 * which image gets the lower numbers.
 */
#include "core/gallery/gallery_names.h"

#include <algorithm>

#include "base/ascii.h"
#include "core/util/name_checks.h"

namespace pictaro {
namespace {

// Cuts off whatever ExtractFileExt reports as the extension; when that is empty, the whole name
// comes back unchanged.
std::string WithoutExtension(const std::string& name) {
  return name.substr(0, name.size() - ExtractFileExt(name).size());
}

}  // namespace

TGalleryNames GalleryFileNames(const std::string& source, const GallerySettings& s, int number) {
  const std::string file = ExtractFileName(source);
  const std::string ext = ExtractFileExt(file);
  std::string base = WithoutExtension(file);
  // Number 1, the default, adds nothing, so the first image of a name keeps the source's base;
  // "x.jpg" with number 3 gives base "x_3".
  if (number >= 2) base += "_" + std::to_string(number);
  TGalleryNames n;
  n.Thumbnail = "tn_" + base + ThumbnailExtension(s);
  // Every later name except PlainCopy is built from the thumbnail, so they are lower-cased too;
  // PlainCopy comes from base and keeps its case.
  if (s.Lowercase) n.Thumbnail = AsciiLower(n.Thumbnail);
  // Smaller takes the thumbnail's extension, not the source's: "tn_x.gif" gives "tn_x_sm.gif".
  n.Smaller = WithoutExtension(n.Thumbnail) + "_sm" + ExtractFileExt(n.Thumbnail);
  n.PlainCopy = base + ext;
  n.Target = s.SmallerOrg ? n.Smaller : n.PlainCopy;
  if (s.PageStyle == TGalleryPageStyle::Modern) {
    const std::string pictureExt = ExtractFileExt(n.Thumbnail);
    n.Thumbnail2x = WithoutExtension(n.Thumbnail) + "@2x" + pictureExt;
    n.Smaller2x = WithoutExtension(n.Smaller) + "@2x" + pictureExt;
    if (!s.SmallerOrg) n.Full = WithoutExtension(n.Thumbnail) + "_full" + pictureExt;
    // Modern pages write no plain copy and always link to the display copy, whatever SmallerOrg
    // says.
    n.PlainCopy.clear();
    n.Target = n.Smaller;
  }
  // The link page follows Target: with SmallerOrg and a ".html" page extension, "tn_x_sm.gif"
  // gives "tn_x_sm.html".
  n.LinkPage = WithoutExtension(n.Target) + PageExtension(s);
  return n;
}

std::string WebpTwin(const std::string& jpegName) { return WithoutExtension(jpegName) + ".webp"; }

std::vector<std::string> ModernPictureNames(const TGalleryNames& n, const GallerySettings& s) {
  // The order is thumbnail, its 2x, display copy, its 2x, then Full; the generation moves its made
  // pictures into these names by position.
  std::vector<std::string> names{n.Thumbnail, n.Thumbnail2x, n.Smaller, n.Smaller2x};
  if (!n.Full.empty()) names.push_back(n.Full);
  if (PictureFormat(s) == TGalleryFormat::Webp) {
    // The count is taken before the loop, so only the JPEG names get twins, never a twin just
    // appended; five names become ten.
    const std::size_t jpegs = names.size();
    for (std::size_t i = 0; i < jpegs; ++i) names.push_back(WebpTwin(names[i]));
  }
  return names;
}

std::string PageFileName(const GallerySettings& s, int n, int pages) {
  // Any n of 1 or less gives "index".
  if (s.PageStyle == TGalleryPageStyle::Modern)
    return (n <= 1 ? std::string("index") : "page" + std::to_string(n)) + PageExtension(s);
  std::string prefix = s.PageNamePrefix;
  std::replace(prefix.begin(), prefix.end(), '/', '_');
  // With one page there is no number; with several, page 1 is prefix + "1".
  return prefix + (pages > 1 ? std::to_string(n) : std::string()) + PageExtension(s);
}

TGalleryNamer::TGalleryNamer(const GallerySettings& s, int maxPages, const std::vector<std::string>& sourcesInFolder)
    : s_(s), maxPages_(maxPages) {
  // Stored lower-cased so that Free compares names ignoring case.
  for (const auto& name : sourcesInFolder) reserved_.insert(AsciiLower(name));
}

bool TGalleryNamer::IsPageName(const std::string& name) const {
  if (s_.PageStyle == TGalleryPageStyle::Modern) {
    // Modern link pages start with "tn_", so they never take a page's name.
    const std::string lower = AsciiLower(name);
    return lower == kModernStyleSheet || lower == kModernScript;
  }
  // One page of one gives the unnumbered form, prefix + extension.
  const std::string page = AsciiLower(PageFileName(s_, 1, 1));  // prefix + extension
  if (AsciiLower(name) == page) return true;
  const std::string ext = PageExtension(s_);
  const std::string prefix = page.substr(0, page.size() - ext.size());
  const std::string lower = AsciiLower(name);
  // Requiring the name to be longer than the unnumbered page guarantees at least one character
  // between prefix and extension, so digits is never empty at front().
  if (lower.size() <= page.size() || !StartsWith(lower, prefix) || !EndsWith(lower, ext)) return false;
  // The middle part: with prefix "page" and ".html", "page12.html" gives "12".
  const std::string digits = lower.substr(prefix.size(), lower.size() - page.size());
  // A leading zero is refused because PageFileName never writes one; nine digits at most keeps
  // stoi within int range.
  if (digits.size() > 9 || digits.front() == '0') return false;
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
  const int n = std::stoi(digits);
  // Only numbers the gallery can reach count: "page7.html" with maxPages_ 3 is not a page name.
  return n >= 1 && n <= maxPages_;
}

std::vector<std::string> TGalleryNamer::Produced(const TGalleryNames& n) const {
  if (s_.PageStyle == TGalleryPageStyle::Modern) {
    std::vector<std::string> names = ModernPictureNames(n, s_);
    names.push_back(n.LinkPage);
    return names;
  }
  // Classic link pages are written only with Thumbnail set, so only then is their name claimed.
  std::vector<std::string> names{n.Thumbnail, n.Target};
  if (s_.Thumbnail) names.push_back(n.LinkPage);
  return names;
}

bool TGalleryNamer::Free(const TGalleryNames& n, const std::string& ownName) const {
  std::set<std::string> mine;
  for (const auto& name : Produced(n)) {
    const std::string lower = AsciiLower(name);
    // A name repeated within this set, or already given to an earlier image, rejects the whole
    // set.
    if (!mine.insert(lower).second || taken_.count(lower)) return false;
    // A source lying in the output folder may be its own plain copy, because the copy step keeps
    // an existing file; the name must match ownName exactly, letter case included.
    const bool ownPlainCopy = !s_.SmallerOrg && name == n.PlainCopy && name == ownName;
    if (reserved_.count(lower) && !ownPlainCopy) return false;
  }
  return true;
}

TGalleryNames TGalleryNamer::Next(const std::string& source, bool inFolder) {
  const std::string ownName = inFolder ? ExtractFileName(source) : std::string();
  // '\1' or '\0' keeps separate counters for one file name inside and outside the output folder,
  // since Free can answer differently for them; last refers into the map and is updated on
  // success.
  int& last = lastNumber_[ExtractFileName(source) + (inFolder ? '\1' : '\0')];
  for (int number = last + 1;; ++number) {
    TGalleryNames n = GalleryFileNames(source, s_, number);
    // The loop has no bound and ends only when a free set is found.
    if ((s_.Thumbnail || s_.PageStyle == TGalleryPageStyle::Modern) && IsPageName(n.LinkPage))
      n.LinkPage = WithoutExtension(n.LinkPage) + "_img" + ExtractFileExt(n.LinkPage);
    if (!Free(n, ownName)) continue;
    // Every produced name is claimed, lower-cased, for the images that follow.
    for (const auto& name : Produced(n)) taken_.insert(AsciiLower(name));
    last = number;
    return n;
  }
}

}  // namespace pictaro
