/*
 * Builds the opening markup of a classic gallery page from the settings: the head with the title
 * and the optional link styles, the body tag with the page colours, then the heading and comment
 * paragraphs, ending with a font tag left open.
 */
#include "core/gallery/page_header.h"

#include "core/gallery/color_to_html.h"
#include "core/gallery/html_text.h"

namespace pictaro {

std::string BuildPageHeader(const GallerySettings& s) {
  // The font name fills several double-quoted attributes, so it goes through QuoteSafe once and is
  // reused.
  const std::string font = QuoteSafe(s.PageFontName);
  std::string h;
  // Each call appends its text plus a newline, so every piece lands on its own line.
  auto line = [&h](const std::string& text) { h += text + "\n"; };
  line("<html>");
  line("<head>");
  line("  <title>" + s.PageTitle + "</title>");
  if (s.DontUnderline) {
    line("  <style type=\"text/css\">");
    line("  <!--");
    line("       A:link {text-decoration: none;}");
    line("       A:visited {text-decoration: none;}");
    line("  -->");
    line("  </style>");
  }
  if (s.Hover) {
    line("  <style>");
    line("  <!--");
    line("       a:hover {text-decoration: none; color:" + ColorToHtml(s.PageLink) + "}");
    line("  -->");
    line("  </style>");
  }
  line("</head>");
  line("<body bgcolor=\"" + ColorToHtml(s.PageBackground) + "\" text=\"" + ColorToHtml(s.PageText) + "\" link=\"" +
       ColorToHtml(s.PageLink) + "\" alink=\"" + ColorToHtml(s.PageALink) + "\" vlink=\"" + ColorToHtml(s.PageVLink) +
       "\">");
  if (Centred(s)) {
    line("<p align=center><font face=\"" + font + "\" size=5>" + s.Heading + "</font></p>");
    line("<p align=\"center\"><font face=\"" + font + "\">" + s.Comment + "</font></p>");
  } else {
    line("<p><font face=\"" + font + "\" size=5>" + s.Heading + "</font></p>");
    line("<p><font face=\"" + font + "\">" + s.Comment + "</font></p>");
  }
  // Left unclosed here, so the page text that follows takes size 2 and the page font.
  line("<font size=\"2\" face=\"" + font + "\">");
  return h;
}

}  // namespace pictaro
