// The page structure of generated galleries, read back with an HTML parser.
#include <gtest/gtest.h>

#include "gallery_fixture.h"

namespace pictaro::test {
namespace {

// The two-byte UTF-8 form of the no-break space (U+00A0). An empty table cell holds only this, and
// it also follows the current page's number, so the parsed text is compared against it.
const std::string kNbsp = "\xC2\xA0";

using Links = std::vector<std::pair<std::string, std::string>>;

// Adds nothing of its own: the settings s, the folder out, the fake image maker, Run, Page and the
// other helpers all come from GalleryFixture.
struct GalleryPages : GalleryFixture {};

TEST_F(GalleryPages, SevenImagesOnTwoByTwoPages) {
  s.PageNamePrefix = "photos";
  s.TableCols = 2;
  s.TableRows = 2;
  // Seven images at four per page need two pages, since ceil(7 / 4) = 2. Because there is more
  // than one page, both are numbered: there is no unnumbered photos.html and no photos3.html.
  TGalleryResult r = Run(Sources(7));
  EXPECT_TRUE(r.Failures.empty());
  EXPECT_FALSE(FileExists(OutFile("photos.html")));
  EXPECT_FALSE(FileExists(OutFile("photos3.html")));

  HtmlElement p1 = Page("photos1.html");
  auto rows = TableCells(p1);
  ASSERT_EQ(rows.size(), 2u);
  ASSERT_EQ(rows[0].size(), 2u);
  ASSERT_EQ(rows[1].size(), 2u);
  const char* thumbs1[] = {"tn_img01.gif", "tn_img02.gif", "tn_img03.gif", "tn_img04.gif"};
  for (int i = 0; i < 4; ++i) {
    // Cell i sits in row i / 2 and column i % 2. For example, i = 3 gives row 1, column 1.
    const HtmlElement* td = rows[static_cast<std::size_t>(i / 2)][static_cast<std::size_t>(i % 2)];
    ASSERT_EQ(td->All("img").size(), 1u);
    EXPECT_EQ(td->All("img")[0]->AttrOr("src"), thumbs1[i]);
    // The first eight characters of "tn_img03.gif" are "tn_img03". With smaller originals, the
    // link page takes the smaller original's name, so the link points to "tn_img03_sm.html".
    EXPECT_EQ(td->All("a")[0]->AttrOr("href"), std::string(thumbs1[i]).substr(0, 8) + "_sm.html");
    EXPECT_EQ(td->All("a")[0]->AttrOr("target"), "_self");
  }
  // The first page has no "Previous Page" link. The list of page numbers links only to the other
  // pages.
  EXPECT_EQ(NavLinks(p1), (Links{{"Home", "http://www."},
                                 {"[ First Page ]", "photos1.html"},
                                 {"[ Next Page ]", "photos2.html"},
                                 {"[ Last Page ]", "photos2.html"},
                                 {"[2]", "photos2.html"}}));
  EXPECT_NE(p1.InnerText().find("Page: "), std::string::npos);
  // The current page's number appears as plain text followed by a no-break space, so searching for
  // it alone would also match its link on the other page.
  EXPECT_NE(p1.InnerText().find("[1]" + kNbsp), std::string::npos);  // its own number, not a link

  HtmlElement p2 = Page("photos2.html");
  rows = TableCells(p2);
  ASSERT_EQ(rows.size(), 2u);
  ASSERT_EQ(rows[1].size(), 2u);
  EXPECT_EQ(rows[1][0]->All("img")[0]->AttrOr("src"), "tn_img07.gif");
  // The eighth cell of the 2 x 2 grid has no seventh-page image to hold. It stays in the table,
  // filled only with the no-break space.
  EXPECT_TRUE(rows[1][1]->All("img").empty());
  EXPECT_EQ(rows[1][1]->TrimmedText(), kNbsp);
  EXPECT_EQ(NavLinks(p2), (Links{{"Home", "http://www."},
                                 {"[ First Page ]", "photos1.html"},
                                 {"[ Previous Page ]", "photos1.html"},
                                 {"[ Last Page ]", "photos2.html"},
                                 {"[1]", "photos1.html"}}));

  // Produced: per image thumbnail, target, link page; each page after its images.
  std::vector<std::string> expected;
  // Each image adds three files in this order: thumbnail, smaller original, link page. Page one is
  // written right after its fourth image, and page two after img07.
  for (int i = 1; i <= 7; ++i) {
    std::string stem = out + "/tn_img0" + std::to_string(i);
    expected.insert(expected.end(), {stem + ".gif", stem + "_sm.gif", stem + "_sm.html"});
    if (i == 4) expected.push_back(out + "/photos1.html");
  }
  expected.push_back(out + "/photos2.html");
  EXPECT_EQ(r.ProducedGalleryFiles, expected);
  EXPECT_EQ(r.FirstPage, out + "/photos1.html");
}

TEST_F(GalleryPages, CellsPerRowAreLimitedByTheNumberOfImages) {
  // The default is five columns, but with three images the one row has only three cells, not five
  // with two left empty.
  TGalleryResult r = Run(Sources(3));  // 5 columns
  HtmlElement page = Page("pictures.html");
  auto rows = TableCells(page);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].size(), 3u);
  EXPECT_EQ(r.ProducedGalleryFiles.back(), out + "/pictures.html");
}

TEST_F(GalleryPages, ExactlyOnePageFullHasNoNavigation) {
  // Twenty-five images fill the default 5 x 5 grid exactly. That makes one page, with an
  // unnumbered name and no links besides Home.
  Run(Sources(25));
  EXPECT_FALSE(FileExists(OutFile("pictures1.html")));
  HtmlElement page = Page("pictures.html");
  auto rows = TableCells(page);
  ASSERT_EQ(rows.size(), 5u);
  for (const auto& row : rows) EXPECT_EQ(row.size(), 5u);
  EXPECT_EQ(NavLinks(page), (Links{{"Home", "http://www."}}));
  EXPECT_EQ(page.InnerText().find("Page: "), std::string::npos);
}

TEST_F(GalleryPages, BorderZeroMarksEveryThumbnail) {
  for (int border : {0, 2}) {
    s.TableBorder = border;
    Run(Sources(3));
    HtmlElement page = Page("pictures.html");
    ASSERT_EQ(page.All("table").size(), 1u);
    EXPECT_EQ(page.All("table")[0]->AttrOr("border"), std::to_string(border));
    for (const auto* img : page.All("img")) {
      // The border attribute appears on thumbnails only when the table border is 0. With a border
      // of 2, the images carry no border attribute at all.
      EXPECT_EQ(img->Has("border"), border == 0) << border;
      if (border == 0) {
        EXPECT_EQ(img->AttrOr("border"), "0");
      }
    }
  }
}

TEST_F(GalleryPages, HeaderAndTableFollowTheSettings) {
  s.PageTitle = "Trip & more";
  s.Heading = "<i>Our</i>\ntrip";
  s.Comment = "Some <b>words</b>";
  // Turning on both options gives the two style blocks checked below. The hover colour is taken
  // from PageLink, which also sets the body's link attribute.
  s.DontUnderline = s.Hover = true;
  s.PageLink = 0x00FF00;
  s.BorderColor = 0x0000FF;
  s.BackgroundColor = 0xFF0000;
  s.CellPadding = 3;
  s.PageFontName = "Deja\"Vu";
  s.ImageAlign = TGalleryImageAlign::Left;
  Run(Sources(2));
  const std::string text = ReadFile(OutFile("pictures.html"));
  HtmlElement page = Page("pictures.html");
  EXPECT_EQ(page.All("title")[0]->InnerText(), "Trip & more");
  auto styles = page.All("style");
  ASSERT_EQ(styles.size(), 2u);
  EXPECT_NE(styles[0]->InnerText().find("A:link {text-decoration: none;}"), std::string::npos);
  EXPECT_NE(styles[1]->InnerText().find("a:hover {text-decoration: none; color:#00FF00}"), std::string::npos);
  const HtmlElement* body = page.All("body")[0];
  EXPECT_EQ(body->AttrOr("bgcolor"), "#FFFFFF");
  EXPECT_EQ(body->AttrOr("text"), "#000000");
  EXPECT_EQ(body->AttrOr("link"), "#00FF00");
  EXPECT_EQ(body->AttrOr("alink"), "#FF0000");
  EXPECT_EQ(body->AttrOr("vlink"), "#FF00FF");
  EXPECT_EQ(page.All("i").size(), 1u);  // the heading's HTML is kept
  EXPECT_EQ(page.All("b").size(), 1u);
  // The heading's HTML and its newline are written as typed. The quote in the font name is turned
  // into &quot; so that it cannot end the face attribute.
  EXPECT_NE(text.find("<p align=center><font face=\"Deja&quot;Vu\" size=5><i>Our</i>\ntrip</font></p>\n"),
            std::string::npos);
  const HtmlElement* table = page.All("table")[0];
  EXPECT_EQ(table->AttrOr("bordercolor"), "#FF0000");
  EXPECT_EQ(table->AttrOr("bgcolor"), "#0000FF");
  EXPECT_EQ(table->AttrOr("cellpadding"), "3");
  EXPECT_EQ(table->AttrOr("align"), "center");
  EXPECT_NE(text.find("<table bordercolor=\"#FF0000\" border=\"0\" cellpadding=\"3\" bgcolor=\"#0000FF\" "
                      "align=\"center\">"),
            std::string::npos);
  for (const auto* img : table->All("img")) EXPECT_EQ(img->AttrOr("align"), "left");
  // This checks the raw text, since the parser would not show the spaces around the img's align
  // "=".
  EXPECT_NE(text.find("<img src=\"tn_img01.gif\" align = \"left\" border=\"0\">"), std::string::npos);
  for (const auto* font : page.All("font"))
    if (font->Has("face")) {
      EXPECT_EQ(font->AttrOr("face"), "Deja\"Vu");
    }

  // Not centred: plain paragraphs; 100% gives the width instead of the alignment.
  s.Align = TGalleryAlign::FullWidth;
  s.DontUnderline = s.Hover = false;
  Run(Sources(2));
  page = Page("pictures.html");
  EXPECT_TRUE(page.All("style").empty());
  table = page.All("table")[0];
  EXPECT_EQ(table->AttrOr("width"), "100%");
  EXPECT_FALSE(table->Has("align"));
  for (const auto* p : page.All("p")) EXPECT_FALSE(p->Has("align"));
}

TEST_F(GalleryPages, NameSizeAndDimensionLines) {
  s.FileName = s.FileSize = s.FileDim = true;
  // The fake image maker reports this pixel size for the source. It shows up only in the second
  // run, where the source itself is described.
  fake.Sizes["img01.jpg"] = {3000, 2000};
  Run(Sources(1));
  HtmlElement page = Page("pictures.html");
  const HtmlElement* td = TableCells(page)[0][0];
  const std::string text = td->TrimmedText();
  // With links and smaller originals: the smaller original's name, size and pixel size.
  const auto size = std::filesystem::file_size(OutFile("tn_img01_sm.gif"));
  // TrimmedText joins the cell's lines without separators. The text is therefore name, then
  // "<bytes> bytes", then "640 x 427" run together, where 640 x 427 is 3000 x 2000 scaled to fit
  // 640 wide.
  EXPECT_EQ(text, "tn_img01_sm.gif" + std::to_string(size) + " bytes640 x 427");
  EXPECT_EQ(td->All("br").size(), 3u);

  // Without links: the source's size in bytes and pixels, and the plain copy's name.
  s.Thumbnail = false;
  s.SmallerOrg = false;
  Run(Sources(1));
  page = Page("pictures.html");
  td = TableCells(page)[0][0];
  EXPECT_TRUE(td->All("a").empty());
  // The fixture's source file holds the text "source img01.jpg", so its size is that text's
  // length, 16 bytes.
  EXPECT_EQ(td->TrimmedText(), "img01.jpg" + std::to_string(std::string("source img01.jpg").size()) + " bytes3000 x 2000");
}

TEST_F(GalleryPages, TypedLinkTextsCannotBreakTheirAttributes) {
  // The quotes and the ampersand must come back from the parsed attributes exactly as typed, which
  // shows that the attribute values were escaped.
  s.Homepage = "http://example.org/?q=\"x\"&y";
  s.Target = "_bl\"ank";
  Run(Sources(1));
  HtmlElement page = Page("pictures.html");
  EXPECT_EQ(NavLinks(page)[0].second, "http://example.org/?q=\"x\"&y");
  const auto links = TableCells(page)[0][0]->All("a");
  EXPECT_EQ(links[0]->AttrOr("target"), "_bl\"ank");
  // An empty target leaves the attribute out entirely instead of writing target="".
  s.Target = "";
  Run(Sources(1));
  page = Page("pictures.html");
  EXPECT_FALSE(TableCells(page)[0][0]->All("a")[0]->Has("target"));
}

TEST_F(GalleryPages, LinkPageShowsThePictureAndLeadsBack) {
  // With one image per page, img02 is shown on pictures2.html, so that is where its link page's
  // "Back" must lead.
  s.TableCols = s.TableRows = 1;
  Run(Sources(2));
  HtmlElement link = Page("tn_img02_sm.html");
  auto anchors = link.All("a");
  ASSERT_EQ(anchors.size(), 1u);
  EXPECT_EQ(anchors[0]->InnerText(), "Back");
  EXPECT_EQ(anchors[0]->AttrOr("href"), "pictures2.html");  // the page that shows it
  ASSERT_EQ(link.All("img").size(), 1u);
  EXPECT_EQ(link.All("img")[0]->AttrOr("src"), "tn_img02_sm.gif");
  EXPECT_EQ(link.All("title")[0]->InnerText(), "My Pictures");  // the shared header
}

TEST_F(GalleryPages, StatusGaugeAndBrowser) {
  s.Launch = true;
  auto files = Sources(3);
  TGalleryResult r = Run(files);
  std::vector<std::string> statuses;
  for (const auto& c : observer.Calls)
    if (c.rfind("status:", 0) == 0) statuses.push_back(c.substr(7));
  // Each source gets its own status line, in order, before the final "Processing Completed!".
  EXPECT_EQ(statuses, (std::vector<std::string>{"Processing: " + files[0], "Processing: " + files[1],
                                                "Processing: " + files[2], "Processing Completed!"}));
  // The overall gauge counts two steps, starting at 0/2 and reaching 2/2, however many images
  // there are.
  EXPECT_EQ(observer.Calls.front(), "overall:0/2");
  EXPECT_NE(std::find(observer.Calls.begin(), observer.Calls.end(), "overall:2/2"), observer.Calls.end());
  EXPECT_EQ(opener.Opened, (std::vector<std::string>{out + "/pictures.html"}));
  EXPECT_TRUE(r.Launched);

  s.Launch = false;
  // The opener keeps what it opened from earlier runs, so it is cleared to check that this run
  // opens nothing.
  opener.Opened.clear();
  r = Run(files);
  EXPECT_TRUE(opener.Opened.empty());
  EXPECT_FALSE(r.Launched);
  EXPECT_EQ(r.FirstPage, out + "/pictures.html");
}

TEST_F(GalleryPages, ImagesAreTakenInPathOrderIgnoringCase) {
  std::vector<std::string> files{Source("b.jpg"), Source("C.jpg"), Source("a.jpg"), Source("B2.jpg")};
  Run(files);
  std::vector<std::string> srcs;
  HtmlElement page = Page("pictures.html");
  for (const auto* img : page.All("img")) srcs.push_back(img->AttrOr("src"));
  // The names are compared in lower case, so "b.jpg" sorts before "b2.jpg" because '.' is lower
  // than '2'. The thumbnail names are lower-cased by the default settings.
  EXPECT_EQ(srcs, (std::vector<std::string>{"tn_a.gif", "tn_b.gif", "tn_b2.gif", "tn_c.gif"}));
}

}  // namespace
}  // namespace pictaro::test
