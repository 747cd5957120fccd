/*
 * Builds the HTML text of one numbered gallery page. The constructor writes the header, the Home
 * link, the page navigation and the table start. The caller then adds rows with BeginRow, Cell and
 * EndRow, and Finish closes the table, adds the "Page:" list and hands over the text. Finish moves
 * text_ out, so it is the last call on a builder.
 */
#include "core/gallery/gallery_page.h"

#include "core/gallery/color_to_html.h"
#include "core/gallery/gallery_names.h"
#include "core/gallery/html_text.h"
#include "core/gallery/page_header.h"

namespace pictaro {

std::string TableStartLine(const GallerySettings& s) {
  std::string t = "<table ";
  // Border colour and background appear only when not kColorNone; border and padding are always
  // written.
  if (s.BorderColor != kColorNone) t += "bordercolor=\"" + ColorToHtml(s.BorderColor) + "\" ";
  t += "border=\"" + std::to_string(s.TableBorder) + "\"";
  t += " cellpadding=\"" + std::to_string(s.CellPadding) + "\"";
  if (s.BackgroundColor != kColorNone) t += " bgcolor=\"" + ColorToHtml(s.BackgroundColor) + "\"";
  if (s.Align == TGalleryAlign::Center) t += " align=\"center\"";
  if (s.Align == TGalleryAlign::FullWidth) t += " width=\"100%\"";
  return t + ">";
}

std::string TGalleryPageBuilder::PageLink(int k, const std::string& caption) const {
  // The target is named as PageFileName names it for this page count.
  return "<a href=\"" + UrlPathSegment(PageFileName(s_, k, pages_)) + "\">" + caption + "</a>&nbsp;";
}

TGalleryPageBuilder::TGalleryPageBuilder(const GallerySettings& s, int n, int pages)
    : s_(s), n_(n), pages_(pages), text_(BuildPageHeader(s)) {
  const std::string home = "<a href=\"" + QuoteSafe(s.Homepage) + "\">Home</a>&nbsp;";
  Line((Centred(s) ? "<p align=\"center\">" : "<p>") + home);
  // A one-page gallery gets only the Home link.
  if (pages > 1) {
    Line(PageLink(1, "[ First Page ]"));
    // Previous is left out on page 1 and Next on the last page; page 1 of 3 gets First, Next and
    // Last.
    if (n > 1) Line(PageLink(n - 1, "[ Previous Page ]"));
    if (n < pages) Line(PageLink(n + 1, "[ Next Page ]"));
    Line(PageLink(pages, "[ Last Page ]"));
  }
  Line("</font>");
  Line("</p>");
  Line(TableStartLine(s));
}

void TGalleryPageBuilder::BeginRow() { Line("<tr>"); }

void TGalleryPageBuilder::Cell(const std::string& text) {
  Line("  <td align=\"center\">");
  Line(text);
  Line("</td>");
}

void TGalleryPageBuilder::EndRow() { Line("</tr>"); }

std::string TGalleryPageBuilder::Finish() {
  Line("</table>");
  if (pages_ > 1) {
    const std::string font = QuoteSafe(s_.PageFontName);
    Line((Centred(s_) ? "<p align=\"center\">" : "<p>") + std::string("<font size=\"2\" face=\"") + font +
         "\">Page: ");
    for (int k = 1; k <= pages_; ++k)
      Line(k == n_ ? "[" + std::to_string(k) + "]&nbsp;" : PageLink(k, "[" + std::to_string(k) + "]"));
    Line("</font></p>");
  }
  Line("</font></body></html>");
  // Leaves text_ moved from.
  return std::move(text_);
}

}  // namespace pictaro
