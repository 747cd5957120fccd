#pragma once
// Writing a thumbnail gallery: per image a thumbnail, a smaller original or
// a plain copy, and (when linking) a link page; then the numbered gallery
// pages with their thumbnail tables and navigation. Runs synchronously on
// the calling thread (the window calls it from a worker thread); reports
// through the observer and polls the stop flag before each image.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "core/gallery/album_context.h"
#include "core/gallery/gallery_images.h"
#include "core/settings/gallery_settings.h"

namespace pictaro {

class DocumentOpener;
class Prompter;
class TWorkObserver;

struct TGalleryOptions {
  int Jobs = 1;  // pictures made at the same time (the gallery is identical for any value)
  // Bytes of working memory for the pictures made at the same time: a
  // picture starts only when its estimate fits beside those in hand, one
  // larger than the budget when nothing else is in hand. 0: a quarter of
  // the physical memory.
  std::uint64_t MemoryBudget = 0;
  TGalleryImageMaker MakeImages;  // empty: the image engine (MakeGalleryImages)
  TAlbumContext Album;            // Modern pages of one album of nested folders
};

struct TGalleryResult {
  // Every file written or kept, in page order: per image its thumbnail,
  // smaller original or plain copy and link page, each gallery page after
  // the images of that page.
  std::vector<std::string> ProducedGalleryFiles;
  std::string FirstPage;  // path of page 1; empty when no page was written
  bool Stopped = false;
  bool Launched = false;  // the first page was handed to the opener
  // "path: reason" for each source left out and each file not written.
  std::vector<std::string> Failures;
  // Modern: the first picture's thumbnail names and size, and how many pictures the pages show.
  TSubAlbum Cover;
};

// `inputFiles`: full paths in list order (the gallery sorts them).
// `StopRequested` is cleared at the start; setting it ends the generation
// before the next image, after which the pages are written with the images
// made so far: the page in work with its rows so far, no later page. With
// `s.Launch` and no stop, the first page is opened with the opener.
// Status lines: "Processing: " + source per image, then "Processing
// Completed!" or "Processing ABORTED!". A source that cannot be read is
// left out with the log line "  Failed: " + source + ": " + reason.
TGalleryResult GenerateGallery(const std::vector<std::string>& inputFiles, const GallerySettings& s,
                               TWorkObserver& observer, std::atomic<bool>& StopRequested, DocumentOpener& opener,
                               Prompter& prompter, const TGalleryOptions& options = {});

// Modern pages of nested folders (pictaro gallery --recurse): every folder
// of `roots` becomes an album in a folder of the same name under the
// output folder, with its own pages; an album's first page shows the albums
// in it (cover and picture count) before its pictures, and a breadcrumb
// leads back up. Files among `roots` go to the top album. Folders without
// pictures (also in their subfolders), hidden ones and the output folder are
// left out. The first page opened with s.Launch is the top one.
TGalleryResult GenerateAlbumGallery(const std::vector<std::string>& roots, const GallerySettings& s,
                                    TWorkObserver& observer, std::atomic<bool>& StopRequested, DocumentOpener& opener,
                                    Prompter& prompter, const TGalleryOptions& options = {});

}  // namespace pictaro
