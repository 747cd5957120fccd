/*
 * Writes the Modern pages of one album: a stylesheet, a script, one photo page per picture and
 * numbered grid pages. TModernWriter keeps the settings, items and album context by reference and
 * collects written paths and failures in result_. Run goes page by page: for each item on a page
 * it lists the picture files and writes the photo page, then it writes the grid page. GridItem
 * puts data- attributes on each thumbnail link, and the script reads them to show the photo in an
 * overlay without leaving the grid. A file that already holds the same text is not rewritten.
 */
#include "core/gallery/modern_pages.h"

#include <algorithm>

#include <sys/stat.h>

#include "base/atomic_file.h"
#include "base/file_error.h"
#include "core/gallery/gallery_names.h"
#include "core/gallery/html_text.h"
#include "core/util/name_checks.h"

namespace pictaro {
namespace {

// One candidate of a srcset: a file and its width in pixels (0: a 2x
// density candidate instead of a width one).
struct TCandidate {
  std::string File;
  int Width = 0;
};

// The alternative formats offered before the JPEG pictures, best first. A
// format added later (AVIF) goes in front with its own twin names.
struct TAlternative {
  // MIME type put on the <source> element.
  const char* Type;
  // Maps a JPEG file name to the name of the same picture in this format.
  std::string (*Twin)(const std::string&);
};

// Only the WebP format adds an entry. An empty list makes Picture write a bare <img>.
std::vector<TAlternative> Alternatives(const GallerySettings& s) {
  std::vector<TAlternative> list;
  if (PictureFormat(s) == TGalleryFormat::Webp) list.push_back({"image/webp", WebpTwin});
  return list;
}

// The value goes in unchanged. Each caller passes it already escaped with HtmlText, URL-encoded,
// or as a number or constant.
std::string Attr(const std::string& name, const std::string& value) { return " " + name + "=\"" + value + "\""; }

// Typed text with its line breaks as <br>.
std::string TextWithBreaks(const std::string& text) {
  // Each line is escaped on its own, so the inserted <br> stays markup: "a\nb" gives "a<br>b", and
  // a trailing newline gives a trailing <br>.
  std::string out;
  std::size_t start = 0;
  while (true) {
    const std::size_t nl = text.find('\n', start);
    out += HtmlText(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
    if (nl == std::string::npos) break;
    out += "<br>";
    start = nl + 1;
  }
  return out;
}

std::string OneLine(std::string text) {
  // Used for titles, alt texts and attributes, where a break would split the text. "a\r\nb"
  // becomes "a  b", with two spaces.
  std::replace(text.begin(), text.end(), '\n', ' ');
  std::replace(text.begin(), text.end(), '\r', ' ');
  return text;
}

// Holds references to the settings, items and album, so it must not outlive them.
// WriteModernGallery creates and runs it in one expression. perPage_ is at least 1 even for zero
// or negative table sizes: 4 columns and 0 rows give 4.
class TModernWriter {
 public:
  TModernWriter(const GallerySettings& s, const std::vector<TGalleryItem>& items, TPagePlan plan,
                const std::string& out, const TAlbumContext& album)
      : s_(s), items_(items), plan_(plan), out_(out), album_(album),
        perPage_(std::max(1, s.TableCols) * std::max(1, s.TableRows)) {}

  TPagesResult Run();

 private:
  int Pages() const;
  // One-based page of item i: with 12 per page, items 0 to 11 are on page 1 and item 12 on page 2.
  int PageOf(std::size_t i) const { return static_cast<int>(i) / perPage_ + 1; }
  // The name depends on the total page count, so it is only stable once items_ is final.
  std::string PageName(int n) const { return PageFileName(s_, n, Pages()); }
  std::string Title() const;
  std::string Head(const std::string& title) const;
  std::string Alt(const TGalleryItem& item) const;
  std::string Size(const TGalleryItem& item, const std::string& file, bool width) const;
  std::string Picture(const std::vector<TCandidate>& jpegs, const std::string& sizes, const std::string& imgAttrs) const;
  std::string PhotoData(const TGalleryItem& item) const;
  std::string GridItem(std::size_t i) const;
  std::string GridPage(int n) const;
  std::string PhotoPage(std::size_t i) const;
  std::vector<TCandidate> DisplayCandidates(const TGalleryItem& item) const;
  bool Write(const std::string& name, const std::string& text);

  const GallerySettings& s_;
  const std::vector<TGalleryItem>& items_;
  TPagePlan plan_;
  std::string Trail() const;
  std::string Albums() const;

  std::string out_;
  const TAlbumContext& album_;
  int perPage_;
  TPagesResult result_;
};

// A relative path of raw names ("a b/tn_x.jpg") with each name URL-encoded.
std::string UrlPath(const std::string& path) {
  // Splits at each '/' and encodes each name, keeping the slashes as separators: "a b/tn_x.jpg"
  // becomes "a%20b/tn_x.jpg".
  std::string url;
  std::size_t start = 0;
  while (true) {
    const std::size_t slash = path.find('/', start);
    url += UrlPathSegment(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
    if (slash == std::string::npos) break;
    url += '/';
    start = slash + 1;
  }
  return url;
}

// The breadcrumb of an album: the albums above it, then its own name.
std::string TModernWriter::Trail() const {
  // The top album has an empty trail and gets no breadcrumb. Each link's Href goes in as given,
  // while names are made one line and escaped.
  if (album_.Trail.empty()) return {};
  std::string t = "<nav class=\"crumbs\" aria-label=\"Albums\">";
  for (const auto& link : album_.Trail)
    t += "<a href=\"" + link.Href + "\">" + HtmlText(OneLine(link.Name)) + "</a> <span aria-hidden=\"true\">\xE2\x80\xBA</span> ";
  return t + "<span aria-current=\"page\">" + HtmlText(OneLine(album_.Name)) + "</span></nav>\n";
}

// The albums in this one, each with its cover and picture count.
std::string TModernWriter::Albums() const {
  if (album_.Children.empty()) return {};
  std::string t = "<h2>Albums</h2>\n<ul class=\"grid albums\">\n";
  for (const auto& child : album_.Children) {
    // Each child album is reached through its own folder and its page 1, named as page 1 of a
    // one-page gallery.
    const std::string href = UrlPathSegment(child.Name) + "/" + UrlPathSegment(PageFileName(s_, 1, 1));
    const std::string count = std::to_string(child.Pictures) + (child.Pictures == 1 ? " photo" : " photos");
    t += "<li><figure><a class=\"album\" href=\"" + href + "\">";
    // The cover goes through UrlPath because its path includes the child's folder. A child without
    // a cover shows only its caption.
    if (!child.Cover.empty())
      t += "<img src=\"" + UrlPath(child.Cover) + "\"" +
           Attr("srcset", UrlPath(child.Cover) + " 1x, " + UrlPath(child.Cover2x) + " 2x") +
           Attr("width", std::to_string(child.CoverWidth)) + Attr("height", std::to_string(child.CoverHeight)) +
           Attr("alt", HtmlText(OneLine(child.Name))) + " decoding=\"async\">";
    t += "</a><figcaption><a href=\"" + href + "\">" + HtmlText(OneLine(child.Name)) + "</a><small>" + count +
         "</small></figcaption></figure></li>\n";
  }
  return t + "</ul>\n";
}

int TModernWriter::Pages() const {
  // After a stop the pages end with the images made; else the layout is made
  // for every image (one that could not be read leaves no gap).
  const int count = static_cast<int>(items_.size());
  // Rounds up: 25 items at 12 per page give (25 + 11) / 12 = 3 pages. With no items there is still
  // one page, so an album that only holds albums gets a page 1.
  return std::max(1, (count + perPage_ - 1) / perPage_);
}

std::string TModernWriter::Title() const {
  // A named album uses its name. Otherwise the heading is used unless it is only spaces, then the
  // page title, and finally "Pictures".
  if (!album_.Name.empty()) return OneLine(album_.Name);
  const std::string heading = OneLine(s_.Heading);
  if (heading.find_first_not_of(' ') != std::string::npos) return heading;
  return s_.PageTitle.empty() ? std::string("Pictures") : OneLine(s_.PageTitle);
}

std::string TModernWriter::Head(const std::string& title) const {
  // The head is left open, so that GridPage can add the script and PhotoPage can close it.
  std::string h = "<!doctype html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
  h += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  h += "<title>" + HtmlText(title) + "</title>\n";
  if (!s_.Comment.empty()) h += "<meta name=\"description\"" + Attr("content", HtmlText(OneLine(s_.Comment))) + ">\n";
  h += "<link rel=\"stylesheet\" href=\"" + std::string(kModernStyleSheet) + "\">\n";
  return h;
}

std::string TModernWriter::Alt(const TGalleryItem& item) const {
  // Order of preference: title, then description, then the source's file name.
  if (!item.Info.Title.empty()) return item.Info.Title;
  if (!item.Info.Description.empty()) return item.Info.Description;
  return ExtractFileName(item.Source);
}

// The width or height of one written picture, as text.
std::string TModernWriter::Size(const TGalleryItem& item, const std::string& file, bool width) const {
  // A file without a recorded size gives "0". DisplayCandidates passes this through std::stoi, so
  // the text must stay a number.
  auto it = item.PictureSizes.find(file);
  if (it == item.PictureSizes.end()) return "0";
  return std::to_string(width ? it->second.first : it->second.second);
}

// A width above 0 gives an "Nw" descriptor. Otherwise the density is the position plus one, so
// order matters: {tn, 0} and {tn2x, 0} give "tn 1x, tn2x 2x". The twin name is made before
// encoding.
std::string SrcSet(const std::vector<TCandidate>& candidates, std::string (*twin)(const std::string&)) {
  std::string set;
  for (std::size_t k = 0; k < candidates.size(); ++k) {
    const TCandidate& c = candidates[k];
    // A comma would end the candidate: it is encoded as well.
    std::string url;
    // UrlPathSegment keeps commas, but inside a srcset a comma separates candidates, so it is
    // encoded here.
    for (char ch : UrlPathSegment(twin ? twin(c.File) : c.File)) url += ch == ',' ? std::string("%2C") : std::string(1, ch);
    set += (k ? ", " : "") + url + " ";
    set += c.Width > 0 ? std::to_string(c.Width) + "w" : std::to_string(k + 1) + "x";
  }
  return set;
}

std::string TModernWriter::Picture(const std::vector<TCandidate>& jpegs, const std::string& sizes,
                                   const std::string& imgAttrs) const {
  const std::string sizesAttr = sizes.empty() ? std::string() : Attr("sizes", sizes);
  // `jpegs` must not be empty: its first file is the src. The <img> with the JPEG set is also the
  // fallback inside <picture>.
  const std::string img = "<img src=\"" + UrlPathSegment(jpegs.front().File) + "\"" + Attr("srcset", SrcSet(jpegs, nullptr)) +
                          sizesAttr + imgAttrs + ">";
  const std::vector<TAlternative> alternatives = Alternatives(s_);
  if (alternatives.empty()) return img;
  std::string p = "<picture>";
  for (const auto& a : alternatives)
    p += "<source" + Attr("type", a.Type) + Attr("srcset", SrcSet(jpegs, a.Twin)) + sizesAttr + ">";
  return p + img + "</picture>";
}

std::string TModernWriter::PhotoData(const TGalleryItem& item) const {
  if (!s_.ShowPhotoData) return {};
  std::string line;
  // Fixed order: date, camera, lens, exposure. Empty pieces are skipped. The result is empty when
  // ShowPhotoData is off or nothing is known.
  for (const std::string* piece : {&item.Info.Date, &item.Info.Camera, &item.Info.Lens, &item.Info.Exposure}) {
    if (piece->empty()) continue;
    if (!line.empty()) line += " \xC2\xB7 ";
    line += *piece;
  }
  return line;
}

std::vector<TCandidate> TModernWriter::DisplayCandidates(const TGalleryItem& item) const {
  const TGalleryNames& n = item.Names;
  // The display size, its 2x and the full picture when present, assumed to be in rising width.
  std::vector<TCandidate> c{{n.Smaller, std::stoi(Size(item, n.Smaller, true))},
                            {n.Smaller2x, std::stoi(Size(item, n.Smaller2x, true))}};
  if (!n.Full.empty()) c.push_back({n.Full, std::stoi(Size(item, n.Full, true))});
  // A picture smaller than its boxes gives the same width twice; the larger file is kept.
  std::vector<TCandidate> unique;
  for (const auto& candidate : c) {
    // Keeps widths strictly rising by replacing the last candidate when the next is not wider. For
    // example, 1200, 1600 and 1600 leave 1200 and the full picture at 1600.
    if (!unique.empty() && unique.back().Width >= candidate.Width) unique.back() = candidate;
    else unique.push_back(candidate);
  }
  return unique;
}

std::string TModernWriter::GridItem(std::size_t i) const {
  const TGalleryItem& item = items_[i];
  const TGalleryNames& n = item.Names;
  const int onPage = static_cast<int>(i) % perPage_;
  std::string attrs = Attr("width", Size(item, n.Thumbnail, true)) + Attr("height", Size(item, n.Thumbnail, false)) +
                      Attr("alt", HtmlText(OneLine(Alt(item))));
  // Thumbnails before kEagerThumbnails on a page load at once, and the first gets high fetch
  // priority. The rest load lazily.
  attrs += onPage < kEagerThumbnails ? std::string(onPage == 0 ? " fetchpriority=\"high\"" : "")
                                     : std::string(" loading=\"lazy\"");
  attrs += " decoding=\"async\"";
  // The overlay's picture: the display sizes (and the whole picture), with the alternatives.
  const std::vector<TCandidate> display = DisplayCandidates(item);
  // These data- attributes are what the script's show() reads: data-srcset and data-webp become
  // the overlay's srcsets, and data-width and data-height give its aspect ratio.
  std::string data = Attr("data-srcset", SrcSet(display, nullptr)) + Attr("data-width", Size(item, n.Smaller, true)) +
                     Attr("data-height", Size(item, n.Smaller, false));
  for (const auto& a : Alternatives(s_)) data += Attr("data-webp", SrcSet(display, a.Twin));
  if (!item.Info.Title.empty()) data += Attr("data-title", HtmlText(item.Info.Title));
  if (!item.Info.Description.empty()) data += Attr("data-text", HtmlText(item.Info.Description));
  if (const std::string d = PhotoData(item); !d.empty()) data += Attr("data-info", HtmlText(d));
  // The id "p" plus the one-based number is the anchor that a photo page's links go back to.
  std::string t = "<li id=\"p" + std::to_string(i + 1) + "\"><figure>";
  t += "<a class=\"tile\" href=\"" + UrlPathSegment(n.LinkPage) + "\"" + data + ">";
  t += Picture({{n.Thumbnail, 0}, {n.Thumbnail2x, 0}}, "", attrs) + "</a>";
  std::string caption;
  // The caption is the title, or the file name when FileName is set. Below it come the dimensions
  // and the byte size, each only when its setting is on.
  if (!item.Info.Title.empty()) caption = HtmlText(item.Info.Title);
  else if (s_.FileName) caption = HtmlText(ExtractFileName(item.Source));
  std::string small;
  if (s_.FileDim) small += std::to_string(item.Width) + " \xC3\x97 " + std::to_string(item.Height);
  if (s_.FileSize && item.Size) small += (small.empty() ? "" : ", ") + std::to_string(*item.Size) + " bytes";
  if (!small.empty()) caption += "<small>" + small + "</small>";
  if (!caption.empty()) t += "<figcaption>" + caption + "</figcaption>";
  return t + "</figure></li>\n";
}

std::string TModernWriter::GridPage(int n) const {
  const int pages = Pages();
  // Pages after the first add the page number to the title.
  std::string t = Head(n > 1 ? Title() + " \xE2\x80\x93 page " + std::to_string(n) : Title());
  t += "<script src=\"" + std::string(kModernScript) + "\" defer></script>\n</head>\n<body>\n";
  // The typed heading and comment appear only on the top album. A nested album shows its own name
  // as the heading.
  const bool heading = OneLine(s_.Heading).find_first_not_of(' ') != std::string::npos;
  const bool top = album_.Name.empty();
  t += "<header class=\"top\">\n" + Trail() + "<h1>" +
       (heading && top ? TextWithBreaks(s_.Heading) : HtmlText(Title())) + "</h1>\n";
  if (!s_.Comment.empty() && top) t += "<p class=\"comment\">" + TextWithBreaks(s_.Comment) + "</p>\n";
  t += "</header>\n<main>\n";
  // Sub-albums appear only on page 1. The "Photos" heading is added only when page 1 has both
  // albums and pictures.
  if (n == 1) t += Albums();
  if (n == 1 && !album_.Children.empty() && !items_.empty()) t += "<h2>Photos</h2>\n";
  t += "<ul class=\"grid\">\n";
  const std::size_t first = static_cast<std::size_t>(n - 1) * static_cast<std::size_t>(perPage_);
  for (std::size_t i = first; i < items_.size() && i < first + static_cast<std::size_t>(perPage_); ++i)
    t += GridItem(i);
  t += "</ul>\n</main>\n";
  // Page links appear only when there is more than one page, with Previous and Next left out at
  // the ends.
  if (pages > 1) {
    t += "<nav class=\"pages\" aria-label=\"Pages\">\n";
    if (n > 1) t += "<a href=\"" + UrlPathSegment(PageName(n - 1)) + "\" rel=\"prev\">Previous</a>\n";
    for (int k = 1; k <= pages; ++k) {
      t += "<a href=\"" + UrlPathSegment(PageName(k)) + "\"";
      if (k == n) t += " aria-current=\"page\"";
      t += " aria-label=\"Page " + std::to_string(k) + "\">" + std::to_string(k) + "</a>\n";
    }
    if (n < pages) t += "<a href=\"" + UrlPathSegment(PageName(n + 1)) + "\" rel=\"next\">Next</a>\n";
    t += "</nav>\n";
  }
  return t + "</body>\n</html>\n";
}

std::string TModernWriter::PhotoPage(std::size_t i) const {
  const TGalleryItem& item = items_[i];
  const TGalleryNames& n = item.Names;
  const std::string name = ExtractFileName(item.Source);
  const std::string shown = !item.Info.Title.empty() ? item.Info.Title : name;
  // Goes back to the grid page holding this photo, at its anchor: item 13 at 12 per page gives
  // page 2, "#p14".
  const std::string grid = UrlPathSegment(PageName(PageOf(i))) + "#p" + std::to_string(i + 1);
  std::string t = Head(shown + " \xE2\x80\x93 " + Title()) + "</head>\n<body class=\"photo\">\n";
  t += "<header class=\"top\">\n<nav class=\"crumbs\" aria-label=\"Breadcrumb\"><a href=\"" + grid + "\">" +
       HtmlText(Title()) + "</a> <span aria-hidden=\"true\">\xE2\x80\xBA</span> <span aria-current=\"page\">" +
       HtmlText(OneLine(shown)) + "</span></nav>\n</header>\n<main>\n<figure>\n";
  const std::vector<TCandidate> display = DisplayCandidates(item);
  const std::string w = Size(item, n.Smaller, true), h = Size(item, n.Smaller, false);
  // The picture is as wide as the window, or as high as the window leaves
  // room for: the browser takes the file that covers that.
  const std::string sizes = "(max-aspect-ratio: " + w + "/" + h + ") 100vw, calc((100vh - 10rem) * " + w + " / " + h +
                            ")";
  t += Picture(display, sizes,
               Attr("width", w) + Attr("height", h) + Attr("alt", HtmlText(OneLine(Alt(item)))) +
                   " fetchpriority=\"high\"") +
       "\n";
  std::string caption = "<h1>" + HtmlText(OneLine(shown)) + "</h1>";
  if (!item.Info.Description.empty()) caption += "<p>" + TextWithBreaks(item.Info.Description) + "</p>";
  if (const std::string d = PhotoData(item); !d.empty()) caption += "<p class=\"data\">" + HtmlText(d) + "</p>";
  t += "<figcaption>" + caption + "</figcaption>\n";
  t += "</figure>\n</main>\n<nav class=\"pager\" aria-label=\"Photos\">\n";
  // Previous and Next run over the whole album, across grid pages, and stop at the first and last
  // photo.
  if (i > 0) t += "<a href=\"" + UrlPathSegment(items_[i - 1].Names.LinkPage) + "\" rel=\"prev\">\xE2\x86\x90 Previous</a>\n";
  t += "<a href=\"" + grid + "\">All photos</a>\n";
  if (i + 1 < items_.size())
    t += "<a href=\"" + UrlPathSegment(items_[i + 1].Names.LinkPage) + "\" rel=\"next\">Next \xE2\x86\x92</a>\n";
  return t + "</nav>\n</body>\n</html>\n";
}

// The file holds exactly `text` already (a gallery made again): it is left
// as it is, so its time tells an upload that it has not changed.
bool Holds(const std::string& path, const std::string& text) {
  // lstat does not follow links, so a link or any non-regular file counts as different. A size
  // mismatch is rejected before anything is read.
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || static_cast<std::size_t>(st.st_size) != text.size())
    return false;
  try {
    return ReadWholeFile(path, text.size()) == text;
  } catch (const FileError&) {
    // Any read failure only means the file is written again.
    return false;
  }
}

bool TModernWriter::Write(const std::string& name, const std::string& text) {
  try {
    // An unchanged file keeps its time, but it is still listed as produced below.
    if (!Holds(out_ + name, text)) WriteFileAtomically(out_ + name, text);
  } catch (const FileError& e) {
    // A failure is recorded and returns false. Run goes on, so one bad file does not stop the
    // other pages.
    result_.Failures.push_back(e.what());
    return false;
  }
  result_.Produced.push_back(out_ + name);
  return true;
}

TPagesResult TModernWriter::Run() {
  // With nothing to show and no child albums, nothing is written, not even the stylesheet.
  if ((items_.empty() || plan_.Count <= 0) && album_.Children.empty()) return {};
  Write(kModernStyleSheet, ModernStyleSheet(s_));
  Write(kModernScript, ModernScript());
  const int pages = Pages();
  for (int n = 1; n <= pages; ++n) {
    const std::size_t first = static_cast<std::size_t>(n - 1) * static_cast<std::size_t>(perPage_);
    for (std::size_t i = first; i < items_.size() && i < first + static_cast<std::size_t>(perPage_); ++i) {
      // The picture files are only listed here. Their names come from ModernPictureNames, and they
      // are not written by this code.
      for (const auto& picture : ModernPictureNames(items_[i].Names, s_)) result_.Produced.push_back(out_ + picture);
      Write(items_[i].Names.LinkPage, PhotoPage(i));
    }
    // FirstPage is set only when page 1 was actually written or kept.
    if (Write(PageName(n), GridPage(n)) && n == 1) result_.FirstPage = out_ + PageName(1);
  }
  // result_ is moved out, so each writer runs once.
  return std::move(result_);
}

}  // namespace

TPagesResult WriteModernGallery(const GallerySettings& s, const std::vector<TGalleryItem>& items, TPagePlan plan,
                                const std::string& outFolder, const TAlbumContext& album) {
  return TModernWriter(s, items, plan, outFolder, album).Run();
}

// Builds the stylesheet. Only the column width depends on the settings.
std::string ModernStyleSheet(const GallerySettings& s) {
  // Thumbnail columns are at least 90% of the thumbnail box wide (or 40% of
  // a narrow window, so a phone shows two), and share the rest of the row.
  const std::string column = std::to_string(std::max(60, s.Width * 9 / 10));
  // The raw string is split around the column width. The class names in it (tile, album, viewer,
  // crumbs, pages, pager) must match those written by the page code and the script.
  return R"(/* Gallery pages. Light colours, or dark ones when the system asks for them. */
:root {
  color-scheme: light dark;
  --bg: #fafafa;
  --fg: #1b1b1b;
  --muted: #555555;
  --link: #0b57d0;
  --tile: #e8e8e8;
  --line: #c4c4c4;
}
@media (prefers-color-scheme: dark) {
  :root {
    --bg: #121212;
    --fg: #ececec;
    --muted: #b4b4b4;
    --link: #8ab4f8;
    --tile: #1f1f1f;
    --line: #4a4a4a;
  }
}
*, *::before, *::after { box-sizing: border-box; }
body {
  margin: 0;
  background: var(--bg);
  color: var(--fg);
  font: 1rem/1.5 system-ui, -apple-system, "Segoe UI", Roboto, "Noto Sans", sans-serif;
}
a { color: var(--link); }
a:focus-visible, button:focus-visible { outline: 3px solid var(--link); outline-offset: 2px; }
header.top, main, nav.pages, nav.pager { max-width: 1600px; margin: 0 auto; padding: 0 1rem; }
header.top { padding-top: 1.25rem; padding-bottom: .5rem; }
h1 { font-size: clamp(1.4rem, 4vw, 2.2rem); line-height: 1.2; margin: 0 0 .5rem; overflow-wrap: anywhere; }
.comment { color: var(--muted); margin: 0 0 .75rem; overflow-wrap: anywhere; }

/* The grid of thumbnails: as many columns as fit, each picture whole in a square. */
.grid {
  list-style: none;
  margin: 0;
  padding: 0;
  display: grid;
  gap: .75rem;
  grid-template-columns: repeat(auto-fill, minmax(min()" +
         column + R"(px, 40vw), 1fr));
}
.grid figure { margin: 0; min-width: 0; }
.tile { display: block; aspect-ratio: 1 / 1; background: var(--tile); border-radius: 6px; overflow: hidden; }
.tile img { display: block; width: 100%; height: 100%; object-fit: contain; }
.grid figcaption { font-size: .875rem; margin-top: .3rem; overflow-wrap: anywhere; }
.grid figcaption small { display: block; color: var(--muted); font-size: .8rem; }
h2 { font-size: 1.2rem; margin: 1rem 0 .5rem; }
.album { display: block; aspect-ratio: 1 / 1; background: var(--tile); border-radius: 6px; overflow: hidden; }
.album img { display: block; width: 100%; height: 100%; object-fit: cover; }

nav.pages { display: flex; flex-wrap: wrap; gap: .5rem; margin-top: 1.5rem; margin-bottom: 2rem; }
nav.pages a, nav.pager a {
  display: inline-flex;
  align-items: center;
  justify-content: center;
  min-width: 2.75rem;
  min-height: 2.75rem;
  padding: 0 .75rem;
  border: 1px solid var(--line);
  border-radius: 6px;
  text-decoration: none;
}
nav.pages a[aria-current="page"] { background: var(--fg); color: var(--bg); border-color: var(--fg); }

/* A photo page: the picture as large as the window allows. */
.crumbs { overflow-wrap: anywhere; }
.photo main figure { margin: 0; text-align: center; }
.photo main img { display: block; width: 100%; height: auto; max-height: calc(100vh - 10rem); object-fit: contain; }
.photo figcaption { max-width: 60rem; margin: .75rem auto 0; text-align: left; overflow-wrap: anywhere; }
.photo figcaption h1 { font-size: 1.25rem; }
.data { color: var(--muted); font-size: .875rem; }
nav.pager { display: flex; flex-wrap: wrap; justify-content: space-between; gap: .75rem; margin-top: 1rem; margin-bottom: 2rem; }

/* The overlay the script opens on a grid page. */
.viewer {
  width: 100%;
  height: 100%;
  max-width: none;
  max-height: none;
  margin: 0;
  padding: 0;
  border: 0;
  background: #0d0d0d;
  color: #f0f0f0;
  overflow: hidden;
}
.viewer::backdrop { background: #0d0d0d; }
.viewer[open] {
  display: grid;
  grid-template-columns: 3.5rem minmax(0, 1fr) 3.5rem;
  grid-template-rows: minmax(0, 1fr) auto;
  align-items: center;
}
.viewer figure { grid-column: 2; grid-row: 1; margin: 0; text-align: center; min-width: 0; }
.viewer img { display: block; margin: 0 auto; max-width: 100%; max-height: calc(100vh - 8rem); width: auto; height: auto; }
.viewer figcaption { margin-top: .5rem; font-size: .9rem; overflow-wrap: anywhere; }
.viewer figcaption p { margin: .2rem 0; }
.viewer .info { color: #c8c8c8; }
.viewer button {
  width: 2.75rem;
  height: 2.75rem;
  border: 1px solid #8a8a8a;
  border-radius: 50%;
  background: #262626;
  color: #ffffff;
  font-size: 1.5rem;
  line-height: 1;
  cursor: pointer;
  justify-self: center;
}
.viewer .close { position: absolute; top: .5rem; right: .5rem; z-index: 1; }
.viewer .prev { grid-column: 1; grid-row: 1; }
.viewer .next { grid-column: 3; grid-row: 1; }
.viewer .open { grid-column: 2; grid-row: 2; justify-self: center; margin: .25rem 0 .75rem; color: #a8c7fa; }
.viewer a:focus-visible, .viewer button:focus-visible { outline-color: #ffffff; }
)";
}

std::string ModernScript() {
  return R"JS(// Gallery pages: a thumbnail opens its photo in an overlay. The arrow keys,
// the buttons and a swipe move to the previous or next photo, Escape or the
// close button ends it, and the focus goes back to the thumbnail. Without
// this script every thumbnail leads to the photo's own page.
(function () {
  "use strict";
  var tiles = Array.prototype.slice.call(document.querySelectorAll("a.tile"));
  if (!tiles.length || typeof HTMLDialogElement !== "function") return;
  var dialog, source, img, caption, pageLink;
  var current = 0;
  var opener = null;
  var touchX = null;

  function button(className, label, text, action) {
    var b = document.createElement("button");
    b.type = "button";
    b.className = className;
    b.setAttribute("aria-label", label);
    b.textContent = text;
    b.addEventListener("click", action);
    return b;
  }

  function paragraph(text, className) {
    var p = document.createElement("p");
    p.textContent = text;
    if (className) p.className = className;
    return p;
  }

  function build() {
    dialog = document.createElement("dialog");
    dialog.className = "viewer";
    dialog.setAttribute("aria-label", "Photo viewer");
    var figure = document.createElement("figure");
    var picture = document.createElement("picture");
    source = document.createElement("source");
    source.type = "image/webp";
    img = document.createElement("img");
    img.decoding = "async";
    picture.appendChild(source);
    picture.appendChild(img);
    caption = document.createElement("figcaption");
    caption.setAttribute("aria-live", "polite");
    figure.appendChild(picture);
    figure.appendChild(caption);
    pageLink = document.createElement("a");
    pageLink.className = "open";
    pageLink.textContent = "Photo page";
    dialog.appendChild(button("close", "Close", "\u00d7", hide));
    dialog.appendChild(button("prev", "Previous photo", "\u2039", function () { show(current - 1); }));
    dialog.appendChild(figure);
    dialog.appendChild(button("next", "Next photo", "\u203a", function () { show(current + 1); }));
    dialog.appendChild(pageLink);
    dialog.addEventListener("keydown", key);
    dialog.addEventListener("close", restoreFocus);
    dialog.addEventListener("click", function (e) { if (e.target === dialog) hide(); });
    dialog.addEventListener("touchstart", function (e) {
      touchX = e.changedTouches.length === 1 ? e.changedTouches[0].clientX : null;
    }, { passive: true });
    dialog.addEventListener("touchend", function (e) {
      if (touchX === null || e.changedTouches.length !== 1) return;
      var dx = e.changedTouches[0].clientX - touchX;
      touchX = null;
      if (Math.abs(dx) > 50) show(current + (dx < 0 ? 1 : -1));
    }, { passive: true });
    document.body.appendChild(dialog);
  }

  function show(i) {
    current = (i + tiles.length) % tiles.length;
    var tile = tiles[current];
    var d = tile.dataset;
    var width = Number(d.width) || 1;
    var height = Number(d.height) || 1;
    // As wide as the window, or as high as it leaves room for.
    var shown = Math.max(1, Math.round(Math.min(window.innerWidth - 112, (window.innerHeight - 128) * width / height)));
    if (d.webp) source.srcset = d.webp; else source.removeAttribute("srcset");
    source.sizes = shown + "px";
    img.sizes = shown + "px";
    img.srcset = d.srcset;
    img.width = width;
    img.height = height;
    var thumbnail = tile.querySelector("img");
    img.alt = thumbnail ? thumbnail.alt : "";
    caption.textContent = "";
    if (d.title) caption.appendChild(paragraph(d.title));
    if (d.text) caption.appendChild(paragraph(d.text));
    if (d.info) caption.appendChild(paragraph(d.info, "info"));
    pageLink.href = tile.getAttribute("href");
  }

  function open(i) {
    if (!dialog) build();
    opener = tiles[i];
    show(i);
    dialog.showModal();
    dialog.querySelector(".close").focus();
  }

  function hide() {
    if (dialog.open) dialog.close();
  }

  function restoreFocus() {
    if (opener) opener.focus();
  }

  function key(e) {
    if (e.key === "ArrowLeft") { show(current - 1); e.preventDefault(); }
    else if (e.key === "ArrowRight") { show(current + 1); e.preventDefault(); }
    else if (e.key === "Escape") { hide(); e.preventDefault(); }
    else if (e.key === "Tab") keepFocusInside(e);
  }

  // Tab from the last control goes to the first, Shift+Tab from the first
  // to the last: the focus never leaves the overlay while it is open.
  function keepFocusInside(e) {
    var controls = Array.prototype.slice.call(dialog.querySelectorAll("button, a[href]"));
    if (!controls.length) return;
    var first = controls[0];
    var last = controls[controls.length - 1];
    if (e.shiftKey && document.activeElement === first) { last.focus(); e.preventDefault(); }
    else if (!e.shiftKey && document.activeElement === last) { first.focus(); e.preventDefault(); }
  }

  tiles.forEach(function (tile, i) {
    tile.addEventListener("click", function (e) {
      // A click with a modifier opens the photo page as the browser does.
      if (e.button !== 0 || e.ctrlKey || e.metaKey || e.shiftKey || e.altKey) return;
      e.preventDefault();
      open(i);
    });
  });
})();
)JS";
}

}  // namespace pictaro
