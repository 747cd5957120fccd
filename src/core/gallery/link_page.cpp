/*
 * Builds the page that shows one picture below a Back link, and writes it in one atomic step. A
 * FileError becomes an empty return plus a message.
 */
#include "core/gallery/link_page.h"

#include "base/atomic_file.h"
#include "base/file_error.h"
#include "core/gallery/html_text.h"
#include "core/gallery/page_header.h"

namespace pictaro {

std::string LinkPageText(const GallerySettings& s, const std::string& galleryPage, const std::string& target) {
  return BuildPageHeader(s) + "<p align=\"center\"><a href=\"" + UrlPathSegment(galleryPage) + "\">Back</a></p>\n" +
         "\n" + "<p align=\"center\"><img src=\"" + UrlPathSegment(target) + "\"></p>\n" + "</font></body></html>\n";
}

std::string WriteLinkPage(const GallerySettings& s, const std::string& galleryPage, const std::string& target,
                          const std::string& linkPage, const std::string& outFolder, std::string* error) {
  // The empty return, not an exception, tells the caller that the page is missing. `error` may be
  // null.
  try {
    WriteFileAtomically(outFolder + linkPage, LinkPageText(s, galleryPage, target));
    return linkPage;
  } catch (const FileError& e) {
    if (error) *error = e.what();
    return {};
  }
}

}  // namespace pictaro
