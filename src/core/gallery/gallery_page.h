#pragma once
// The text of one numbered gallery page: header, home and page navigation,
// the thumbnail table row by row, and the "Page:" list.
#include <string>

#include "core/settings/gallery_settings.h"

namespace pictaro {

class TGalleryPageBuilder {
 public:
  // Page `n` of `pages`; starts with the header, navigation and table start.
  TGalleryPageBuilder(const GallerySettings& s, int n, int pages);

  void BeginRow();
  // A cell with the given text ("&nbsp;" for a cell beyond the images).
  void Cell(const std::string& text);
  void EndRow();
  // The finished page: every line ended by "\n".
  std::string Finish();

 private:
  void Line(const std::string& text) { text_ += text + "\n"; }
  std::string PageLink(int k, const std::string& caption) const;

  const GallerySettings& s_;
  int n_;
  int pages_;
  std::string text_;
};

// The opening table tag with border colour, border, padding, background and alignment.
std::string TableStartLine(const GallerySettings& s);

}  // namespace pictaro
