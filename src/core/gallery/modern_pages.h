#pragma once
// The pages of a Modern gallery: "index.html" and "page2.html"... with a
// responsive grid of thumbnails, one photo page per picture (previous and
// next, back to its grid page; it works without JavaScript), and the
// stylesheet and script they share ("gallery.css", "gallery.js"), which
// open the photos in an overlay on the grid pages. Every page is HTML5 in
// UTF-8; typed texts are escaped; every link stays inside the folder.
#include <string>
#include <vector>

#include "core/gallery/album_context.h"
#include "core/gallery/gallery_item.h"
#include "core/gallery/gallery_pages.h"
#include "core/settings/gallery_settings.h"

namespace pictaro {

// Writes the stylesheet, the script, the photo pages and the grid pages of
// `items` into `outFolder` (ending with "/"), each file atomically. After a
// stop (plan.Stopped) the pages hold the images made, with no page or link
// beyond them. Produced: the stylesheet and script, then per grid page the
// pictures and photo pages of its images and the page itself.
// With sub-albums in `album` the first page shows them before the pictures
// (and is written also when the album has no picture of its own).
TPagesResult WriteModernGallery(const GallerySettings& s, const std::vector<TGalleryItem>& items, TPagePlan plan,
                                const std::string& outFolder, const TAlbumContext& album = {});

// How many thumbnails of a grid page load at once; the later ones load
// when they are scrolled near ("loading=lazy").
inline constexpr int kEagerThumbnails = 8;

// The texts of the two shared files (for a given thumbnail box).
std::string ModernStyleSheet(const GallerySettings& s);
std::string ModernScript();

}  // namespace pictaro
