/*
 * Builds the HTML of one gallery table cell from the gallery settings and one picture's file
 * names, byte size and pixel size.
 */
#include "core/gallery/gallery_cell.h"

#include "core/gallery/html_text.h"

namespace pictaro {

std::string ImageAlignAttribute(const GallerySettings& s) {
  // The list's texts are the attribute's values, in the order of the stored numbers.
  const auto items = GalleryImageAlignItems();
  const int n = StoredNumber(s.ImageAlign);
  // Default and any stored number outside the item list both give no attribute; otherwise stored
  // number n picks the n-th item text as the value.
  if (s.ImageAlign == TGalleryImageAlign::Default || n < 0 || n >= static_cast<int>(items.size())) return {};
  return std::string(" align = \"") + items[static_cast<std::size_t>(n)] + "\"";
}

std::string GalleryCellText(const GallerySettings& s, const TGalleryCellData& c) {
  // With Thumbnail off no anchor is written at all, so neither the picture nor the caption lines
  // link anywhere.
  const bool link = s.Thumbnail;
  const std::string href = "<a href=\"" + UrlPathSegment(c.LinkPage) + "\">";
  std::string t;
  if (link) {
    t += "<a href=\"" + UrlPathSegment(c.LinkPage) + "\"";
    if (!s.Target.empty()) t += " target=\"" + QuoteSafe(s.Target) + "\"";
    t += ">";
  }
  t += "<img src=\"" + UrlPathSegment(c.Thumbnail) + "\"" + ImageAlignAttribute(s);
  if (s.TableBorder == 0) t += " border=\"0\"";
  t += ">";
  if (link) t += "</a>";
  t += "<font size=\"1\" face=\"" + QuoteSafe(s.PageFontName) + "\">";
  if (link) t += href;
  if (s.FileName) t += "<br>" + (link ? href : std::string()) + HtmlText(c.Target);
  // The size line needs both the setting and a known Size; the dimension line is written even when
  // Width and Height are 0.
  if (s.FileSize && c.Size) t += "<br>" + std::to_string(*c.Size) + " bytes";
  if (s.FileDim) t += "<br>" + std::to_string(c.Width) + " x " + std::to_string(c.Height);
  if (link) t += "</a>";
  t += "</font>";
  return t;
}

}  // namespace pictaro
