// Modern gallery pages: their structure as a browser reads it, their links,
// captions from the pictures' metadata, and pictures without a position.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "core/gallery/gallery_manifest.h"
#include "core/gallery/gallery_names.h"
#include "core/gallery/modern_pages.h"
#include "gallery_fixture.h"
#include "imaging/exif.h"
#include "imaging/photo_info.h"
#include "support/image_fixtures.h"

namespace pictaro::test {
namespace {

namespace fs = std::filesystem;

// Sets the Modern page style with a 3 by 4 grid, so each grid page holds 12 thumbnails. With 14
// sources, index.html gets 12 and page2.html gets 2.
struct ModernGallery : GalleryFixture {
  ModernGallery() {
    s.PageStyle = TGalleryPageStyle::Modern;
    s.TableCols = 3;
    s.TableRows = 4;
  }
  // Returns the href of the first link whose rel equals the given value, or an empty string when
  // no link has it. The chain test uses the empty result to find the first and last photo pages.
  static std::string Href(const HtmlElement& page, const std::string& rel) {
    for (const auto* a : page.All("a"))
      if (a->AttrOr("rel") == rel) return a->AttrOr("href");
    return {};
  }
};

TEST_F(ModernGallery, GridPagesAreHtml5WithSizedLazyHiDpiThumbnails) {
  TGalleryResult r = Run(Sources(14));
  // The streamed Failures.front() is only evaluated when the assertion fails, and that happens
  // only when the list is not empty.
  ASSERT_TRUE(r.Failures.empty()) << r.Failures.front();
  EXPECT_EQ(r.FirstPage, OutFile("index.html"));
  ASSERT_TRUE(test::FileExists(OutFile("page2.html")));
  EXPECT_FALSE(test::FileExists(OutFile("page3.html")));
  for (const char* name : {"index.html", "page2.html"}) {
    SCOPED_TRACE(name);
    const std::string text = ReadFile(OutFile(name));
    // rfind with position 0 only matches at the first character, so this checks that the page
    // begins with the doctype line.
    EXPECT_EQ(text.rfind("<!doctype html>\n", 0), 0u);
    HtmlElement page = ParseHtml(text);
    ASSERT_EQ(page.Kids("html").size(), 1u);
    EXPECT_EQ(page.Kids("html")[0]->AttrOr("lang"), "en");
    bool charset = false, viewport = false;
    for (const auto* m : page.All("meta")) {
      charset |= AsciiLower(m->AttrOr("charset")) == "utf-8";
      viewport |= m->AttrOr("name") == "viewport" && m->AttrOr("content").find("width=device-width") != std::string::npos;
    }
    EXPECT_TRUE(charset);
    EXPECT_TRUE(viewport);
    EXPECT_EQ(page.All("title")[0]->InnerText(),
              std::string(name) == "index.html" ? s.Heading : s.Heading + " \xE2\x80\x93 page 2");
    EXPECT_EQ(page.All("main").size(), 1u);
    EXPECT_EQ(page.All("header").size(), 1u);
    auto imgs = page.All("img");
    // With 14 sources and 12 tiles per page, the index holds 12 images and page 2 holds the
    // remaining 2.
    EXPECT_EQ(imgs.size(), std::string(name) == "index.html" ? 12u : 2u);
    for (std::size_t k = 0; k < imgs.size(); ++k) {
      const HtmlElement& img = *imgs[k];
      EXPECT_FALSE(img.AttrOr("alt").empty());
      EXPECT_GT(std::atoi(img.AttrOr("width").c_str()), 0);
      EXPECT_GT(std::atoi(img.AttrOr("height").c_str()), 0);
      EXPECT_NE(img.AttrOr("srcset").find(" 2x"), std::string::npos) << img.AttrOr("srcset");
      // Comparing two bools requires loading=lazy on exactly the images from index
      // kEagerThumbnails onward, and on none before it, on both pages.
      EXPECT_EQ(img.AttrOr("loading") == "lazy", k >= static_cast<std::size_t>(kEagerThumbnails)) << k;
    }
    // The numbered page links name the page shown.
    std::vector<std::string> current;
    for (const auto* nav : page.All("nav")) {
      EXPECT_FALSE(nav->AttrOr("aria-label").empty());
      for (const auto* a : nav->All("a"))
        if (a->AttrOr("aria-current") == "page") current.push_back(a->AttrOr("href"));
    }
    // Across all nav elements, exactly one link is marked aria-current, and it points at the page
    // itself.
    EXPECT_EQ(current, std::vector<std::string>{name});
  }
  // The thumbnail sizes are those of the 1x pictures, upright and in proportion.
  HtmlElement index = Page("index.html");
  // The expected size comes from fitting 300 by 200 into a square box whose side is s.Width.
  const TSize thumbnail = FitInBox(300, 200, s.Width, s.Width);
  EXPECT_EQ(index.All("img")[0]->AttrOr("width"), std::to_string(thumbnail.Width));
  EXPECT_EQ(index.All("img")[0]->AttrOr("height"), std::to_string(thumbnail.Height));
  // An empty result from ModernBrokenRefs is expected after every modern run in this file,
  // including the stopped one.
  EXPECT_EQ(ModernBrokenRefs(out), std::vector<std::string>{});
  // Every file the pages use is in the list of produced files (the upload takes that list).
  std::set<std::string> produced(r.ProducedGalleryFiles.begin(), r.ProducedGalleryFiles.end());
  // The record of the sources stays at home: it holds local paths.
  for (const auto& e : fs::directory_iterator(out))
    EXPECT_EQ(produced.count(e.path().string()), e.path().filename() == kGalleryManifest ? 0u : 1u) << e.path();
  // Equal sizes show the list held no duplicates, since the set collapses them.
  EXPECT_EQ(produced.size(), r.ProducedGalleryFiles.size());
}

TEST_F(ModernGallery, PhotoPagesChainFromFirstToLastAndLeadBackToTheirGridPage) {
  TGalleryResult r = Run(Sources(14));
  ASSERT_TRUE(r.Failures.empty());
  // Follow "next" from the first photo page; every photo is visited once, in order.
  HtmlElement index = Page("index.html");
  std::string link = index.All("a")[0]->AttrOr("href");
  ASSERT_FALSE(link.empty());
  // The first photo page has no prev link.
  EXPECT_TRUE(ModernGallery::Href(Page(link), "prev").empty());
  std::vector<std::string> visited;
  while (!link.empty()) {
    // Caps the walk at 20 pages, so a cycle in the next links fails the test instead of looping
    // forever.
    ASSERT_LT(visited.size(), 20u);
    visited.push_back(link);
    // Links are percent-encoded, so each is decoded back to a file name before the page is read.
    HtmlElement photo = Page(PercentDecoded(link));
    EXPECT_EQ(photo.All("img").size(), 1u);
    const std::string back = photo.All("nav")[0]->All("a")[0]->AttrOr("href");
    // The back link of the n-th photo points to anchor #pn on its grid page. Photos 1 to 12 sit on
    // index.html, and photos 13 and 14 sit on page2.html.
    EXPECT_EQ(back, std::string(visited.size() <= 12 ? "index.html" : "page2.html") + "#p" + std::to_string(visited.size()));
    const std::string next = ModernGallery::Href(photo, "next");
    if (!next.empty()) {
      // The next page's prev link must point back at the current page, so the chain works in both
      // directions.
      EXPECT_EQ(ModernGallery::Href(Page(PercentDecoded(next)), "prev"), link);
    }
    link = next;
  }
  EXPECT_EQ(visited.size(), 14u);
  EXPECT_EQ(visited.back(), Page("page2.html").All("a")[1]->AttrOr("href"));  // the second tile of page 2
}

TEST_F(ModernGallery, TypedTextsAreEscapedAndCaptionsComeFromTheMetadata) {
  // The heading holds markup and a newline. The h1 must show the tags as text with the newline
  // dropped, while the title turns the newline into a space.
  s.Heading = "<b>Tom & Jerry</b>\nsecond line";
  s.Comment = "<script>alert(1)</script>";
  s.ShowPhotoData = true;
  fake.Info["img01.jpg"] = {"Sunset <over> the bay", "Long \"evening\"", "2024-07-14 18:02", "Canon EOS 80D", "",
                            "1/200 s"};
  fake.Info["img02.jpg"] = {"", "Only a description", "", "", "", ""};
  Run(Sources(3));
  HtmlElement index = Page("index.html");
  EXPECT_EQ(index.All("b").size(), 0u);
  // The page must still contain exactly one script element, so the typed comment's script tag has
  // to come out as text.
  EXPECT_EQ(index.All("script").size(), 1u);  // the gallery's own script only
  EXPECT_EQ(index.All("h1")[0]->InnerText(), "<b>Tom & Jerry</b>second line");
  EXPECT_EQ(index.All("title")[0]->InnerText(), "<b>Tom & Jerry</b> second line");
  auto imgs = index.All("img");
  ASSERT_EQ(imgs.size(), 3u);
  EXPECT_EQ(imgs[0]->AttrOr("alt"), "Sunset <over> the bay");
  // When the title is empty, the description becomes the alt text.
  EXPECT_EQ(imgs[1]->AttrOr("alt"), "Only a description");
  // With no title and no description, the alt text falls back to the file name.
  EXPECT_EQ(imgs[2]->AttrOr("alt"), "img03.jpg");
  auto tiles = index.All("a");
  EXPECT_EQ(tiles[0]->AttrOr("data-title"), "Sunset <over> the bay");
  // The data line joins the non-empty info fields with a separator. The empty fifth field of img01
  // leaves no doubled separator.
  EXPECT_EQ(tiles[0]->AttrOr("data-info"), "2024-07-14 18:02 \xC2\xB7 Canon EOS 80D \xC2\xB7 1/200 s");
  EXPECT_EQ(index.All("figcaption")[0]->InnerText(), "Sunset <over> the bay");
  HtmlElement photo = Page(PercentDecoded(tiles[0]->AttrOr("href")));
  // On the photo page the title becomes the h1, and the figure holds the description and the data
  // line as two paragraphs.
  EXPECT_EQ(photo.All("h1")[0]->InnerText(), "Sunset <over> the bay");
  auto paragraphs = photo.All("figure")[0]->All("p");
  ASSERT_EQ(paragraphs.size(), 2u);
  EXPECT_EQ(paragraphs[0]->InnerText(), "Long \"evening\"");
  EXPECT_EQ(paragraphs[1]->InnerText(), "2024-07-14 18:02 \xC2\xB7 Canon EOS 80D \xC2\xB7 1/200 s");
  // Without ShowPhotoData the line is left out.
  s.ShowPhotoData = false;
  Run(Sources(3));
  // With ShowPhotoData off, the tile has no data-info attribute at all, not an empty one.
  EXPECT_FALSE(Page("index.html").All("a")[0]->Has("data-info"));
}

TEST_F(ModernGallery, WebpIsOfferedBeforeTheJpegFallback) {
  s.Format = TGalleryFormat::Webp;
  s.SmallerOrg = false;  // the whole picture is offered on the photo page too
  s.OrgWidth = 1000;
  fake.Sizes["img01.jpg"] = {3000, 2000};
  // A width of 500 is below OrgWidth 1000, so img02's photo page lists only its full copy, at its
  // own width.
  fake.Sizes["img02.jpg"] = {500, 400};  // smaller than the display box: one candidate
  std::vector<std::string> files = Sources(2);
  files.push_back(Source("x, y.jpg"));  // a comma would end a srcset candidate
  Run(files);
  HtmlElement index = Page("index.html");
  auto pictures = index.All("picture");
  ASSERT_EQ(pictures.size(), 3u);
  // The comma and space in the name are percent-encoded as %2C%20 in both candidates of the
  // thumbnail srcset.
  EXPECT_EQ(pictures[2]->Children[0].AttrOr("srcset"), "tn_x%2C%20y.webp 1x, tn_x%2C%20y@2x.webp 2x");
  ASSERT_FALSE(pictures[0]->Children.empty());
  EXPECT_EQ(pictures[0]->Children[0].Tag, "source");
  EXPECT_EQ(pictures[0]->Children[0].AttrOr("type"), "image/webp");
  EXPECT_EQ(pictures[0]->Children[0].AttrOr("srcset"), "tn_img01.webp 1x, tn_img01@2x.webp 2x");
  ASSERT_EQ(pictures[0]->All("img").size(), 1u);  // (libxml2 puts it inside the source)
  // The img inside the picture element is the JPEG fallback for the WebP source.
  EXPECT_EQ(pictures[0]->All("img")[0]->AttrOr("src"), "tn_img01.jpg");
  HtmlElement photo = Page("tn_img01_sm.html");
  // For the 3000 by 2000 source, the photo page offers the display copy at OrgWidth 1000 and its
  // double at 2000. Because SmallerOrg is off, it also offers the full picture at 3000.
  EXPECT_EQ(photo.All("source")[0]->AttrOr("srcset"),
            "tn_img01_sm.webp 1000w, tn_img01_sm@2x.webp 2000w, tn_img01_full.webp 3000w");
  EXPECT_EQ(Page("tn_img02_sm.html").All("img")[0]->AttrOr("srcset"), "tn_img02_full.jpg 500w");
  EXPECT_EQ(ModernBrokenRefs(out), std::vector<std::string>{});
}

TEST_F(ModernGallery, GifIsNeverWrittenAndClassicSettingsStayClassic) {
  s.Format = TGalleryFormat::Gif;
  Run(Sources(1));
  EXPECT_TRUE(test::FileExists(OutFile("tn_img01.jpg")));
  EXPECT_FALSE(test::FileExists(OutFile("tn_img01.gif")));
  // Asking for GIF still writes JPEG thumbnails, and no classic pictures.html page appears.
  EXPECT_FALSE(test::FileExists(OutFile("pictures.html")));
}

TEST_F(ModernGallery, AStopLeavesNoLinkToAMissingPage) {
  // A single job keeps the count in made in step with the pictures produced.
  options.Jobs = 1;
  int made = 0;
  auto inner = fake.Maker();
  options.MakeImages = [&](const TGalleryImageJob& job, const GallerySettings& gs, TImageComponent& w) {
    // Stopping at the 14th picture means 12 have filled index.html and 2 have started page2.html.
    // Page 3, which sources 25 to 30 would fill, must not exist.
    if (++made == 14) stop = true;  // the 14th is the last one made
    return inner(job, gs, w);
  };
  TGalleryResult r = Run(Sources(30));
  EXPECT_TRUE(r.Stopped);
  EXPECT_TRUE(test::FileExists(OutFile("page2.html")));
  // The stop must not leave a page 3 behind, or a link from page 2 pointing to it.
  EXPECT_FALSE(test::FileExists(OutFile("page3.html")));
  EXPECT_EQ(ModernBrokenRefs(out), std::vector<std::string>{});
}

// ---- with the image engine ----

struct ModernPhotos : ModernGallery {
  // Skips every test of this fixture when exiftool is not installed at that path.
  void SetUp() override { PICTARO_SKIP_WITHOUT_TOOL("/usr/bin/exiftool"); }
  // A JPEG with a GPS position and the given exiftool tag assignments.
  std::string Photo(const std::string& name, int w, int h, const std::vector<std::string>& tags) {
    const std::string path = src + "/" + name;
    SaveImage(GradientImage(w, h, static_cast<int>(name.size())), path);
    // Every photo gets the same GPS position, XMP latitude, IPTC city and camera model. The test
    // later checks that the position and city are removed while the model still reaches the data
    // line.
    std::vector<std::string> args{"/usr/bin/exiftool", "-q", "-overwrite_original", "-GPSLatitude=48.8584",
                                  "-GPSLatitudeRef=N", "-GPSLongitude=2.2945", "-GPSLongitudeRef=E",
                                  "-XMP-exif:GPSLatitude=48.8584 N", "-IPTC:City=Paris", "-Model=Test Camera"};
    // The per-case tags follow the common ones, and the file path goes last.
    args.insert(args.end(), tags.begin(), tags.end());
    args.push_back(path);
    RunResult r = RunProgram(args);
    // A failing exiftool run is reported with its error output, but the path is still returned so
    // the test can go on.
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    return path;
  }
};

TEST_F(ModernPhotos, CaptionsFollowXmpThenIptcThenExifAndNoPictureKeepsItsPosition) {
  // Clearing MakeImages makes the run produce real pictures instead of using the fixture's fake
  // maker.
  options.MakeImages = nullptr;  // the engine
  s.Format = TGalleryFormat::Webp;
  s.SmallerOrg = false;
  s.Width = 60;
  s.OrgWidth = 150;
  s.ShowPhotoData = true;
  struct Case {
    const char* name;
    std::vector<std::string> tags;
    const char* alt;
  };
  // Alt text priority: an XMP title beats IPTC and Exif, an IPTC object name beats the IPTC
  // caption, and a bare Exif description is used. Case d's description is not accepted, so its alt
  // is the file name.
  const std::vector<Case> cases{
      {"a.jpg", {"-XMP-dc:Title=XMP title", "-IPTC:ObjectName=IPTC title", "-ImageDescription=Exif text"}, "XMP title"},
      {"b.jpg", {"-IPTC:ObjectName=IPTC title", "-IPTC:Caption-Abstract=IPTC text"}, "IPTC title"},
      {"c.jpg", {"-ImageDescription=Exif text"}, "Exif text"},
      {"d.jpg", {"-ImageDescription=OLYMPUS DIGITAL CAMERA"}, "d.jpg"},
  };
  std::vector<std::string> files;
  for (const auto& c : cases) files.push_back(Photo(c.name, 400, 300, c.tags));
  TGalleryResult r = Run(files);
  ASSERT_TRUE(r.Failures.empty()) << r.Failures.front();
  HtmlElement index = Page("index.html");
  auto imgs = index.All("img");
  ASSERT_EQ(imgs.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(imgs[i]->AttrOr("alt"), cases[i].alt) << cases[i].name;
  // The camera model set on every photo appears in the data line of the first tile.
  EXPECT_NE(index.All("a")[0]->AttrOr("data-info").find("Test Camera"), std::string::npos);
  // Sizes written into the pages are those of the files.
  TImageComponent c;
  LoadImage(c, OutFile("tn_a.jpg"));
  EXPECT_EQ(imgs[0]->AttrOr("width"), std::to_string(c.Bitmap().Width()));
  EXPECT_EQ(imgs[0]->AttrOr("height"), std::to_string(c.Bitmap().Height()));
  // With s.Width 60 the thumbnail is 60 wide and its 2x copy is 120. The full copy keeps the
  // source's 400 pixels.
  EXPECT_EQ(c.Bitmap().Width(), 60);
  LoadImage(c, OutFile("tn_a@2x.jpg"));
  EXPECT_EQ(c.Bitmap().Width(), 120);
  LoadImage(c, OutFile("tn_a_full.jpg"));
  EXPECT_EQ(c.Bitmap().Width(), 400);
  // No written picture tells where it was taken; the display copies keep their title.
  std::vector<std::string> args{"/usr/bin/exiftool", "-s", "-a", "-G", "-gps:all", "-xmp:all", "-iptc:city"};
  int pictures = 0;
  for (const auto& e : fs::directory_iterator(out)) {
    const std::string ext = e.path().extension().string();
    if (ext != ".jpg" && ext != ".webp") continue;
    ++pictures;
    args.push_back(e.path().string());
  }
  RunResult x = RunProgram(args);
  // No written picture may carry a GPS tag or the city, even though every source had both.
  EXPECT_EQ(x.Out.find("GPS"), std::string::npos) << x.Out;
  EXPECT_EQ(x.Out.find("Paris"), std::string::npos) << x.Out;
  EXPECT_NE(x.Out.find("XMP title"), std::string::npos) << x.Out;  // the metadata is there, without the position
  EXPECT_EQ(pictures, 4 * 10);  // 5 JPEGs and 5 WebP twins each
  RunResult kept = RunProgram({"/usr/bin/exiftool", "-s3", "-XMP-dc:Title", OutFile("tn_a_sm.jpg")});
  EXPECT_EQ(kept.Out, "XMP title\n");
  EXPECT_EQ(ModernBrokenRefs(out), std::vector<std::string>{});
}

TEST(PhotoInfo, DamagedOrMissingBlocksGiveNothing) {
  TPictureMetadata m;
  // Empty metadata gives an empty TPhotoInfo.
  EXPECT_EQ(ReadPhotoInfo(m), TPhotoInfo{});
  // Truncated or malformed Exif, XMP and IPTC blocks must also give an empty result rather than an
  // error.
  m.Exif = {'I', 'I', 42, 0, 8, 0, 0, 0, 0xFF, 0xFF};
  m.Xmp = {'<', 'x'};
  m.Iptc = {0x1C, 2, 5, 0x7F, 0xFF};
  EXPECT_EQ(ReadPhotoInfo(m), TPhotoInfo{});
}

}  // namespace
}  // namespace pictaro::test

namespace pictaro::test {
namespace {

// Nested folders as albums: each has its own pages in a folder of its name,
// the album above shows its cover and picture count, a breadcrumb leads
// back up, and folders without pictures are left out.
TEST_F(ModernGallery, FoldersBecomeAlbumsWithCoversCountsAndBreadcrumbs) {
  namespace fs = std::filesystem;
  // Writes a small placeholder file at a path under src, creating its parent folders first.
  auto make = [&](const std::string& rel) {
    fs::create_directories(fs::path(src + "/" + rel).parent_path());
    WriteFile(src + "/" + rel, "source");
  };
  // The tree holds a picture at the top, a folder with pictures and a subfolder, a folder holding
  // only a subfolder, and a hidden folder. The empty nested folders are created just below.
  for (const char* rel : {"top.jpg", "Sea & Sky/free.jpg", "Sea & Sky/Day 1/a.jpg", "Sea & Sky/Day 1/b.jpg",
                          "Mountains/peak.jpg", "Only folders/Inner/x.jpg", ".hidden/h.jpg"})
    make(rel);
  fs::create_directories(src + "/Empty/Also empty");
  s.OutputFolder = src + "/web";  // inside the photo folder: not an album of itself
  fs::create_directories(s.OutputFolder);
  TGalleryResult r = GenerateAlbumGallery({src}, s, observer, stop, opener, prompter, options);
  ASSERT_TRUE(r.Failures.empty()) << r.Failures.front();
  const std::string web = s.OutputFolder;
  EXPECT_EQ(r.FirstPage, web + "/index.html");
  // Empty, hidden and output folders get no album folder in the output.
  EXPECT_FALSE(fs::exists(web + "/Empty"));
  EXPECT_FALSE(fs::exists(web + "/.hidden"));
  EXPECT_FALSE(fs::exists(web + "/web"));
  HtmlElement top = ParseHtml(ReadFile(web + "/index.html"));
  std::vector<std::pair<std::string, std::string>> albums;  // name, count
  // For each album tile in the first list, reads the name from the figcaption link and the count
  // from the small element.
  for (const auto* li : top.All("ul")[0]->Kids("li"))
    albums.emplace_back(li->All("figcaption")[0]->All("a")[0]->InnerText(), li->All("small")[0]->InnerText());
  // Albums are listed alphabetically, and counts include pictures in subfolders. Sea & Sky has 3,
  // and Only folders has 1 because its only picture is in Inner.
  EXPECT_EQ(albums, (std::vector<std::pair<std::string, std::string>>{
                        {"Mountains", "1 photo"}, {"Only folders", "1 photo"}, {"Sea & Sky", "3 photos"}}));
  EXPECT_EQ(top.All("ul")[0]->All("a")[0]->AttrOr("href"), "Mountains/index.html");
  // Sea & Sky uses its own picture free.jpg as its cover, with the folder name percent-encoded in
  // the src.
  EXPECT_EQ(top.All("ul")[0]->All("img")[2]->AttrOr("src"), "Sea%20%26%20Sky/tn_free.jpg");
  EXPECT_EQ(top.All("ul")[0]->All("img")[1]->AttrOr("src"), "Only%20folders/Inner/tn_x.jpg");  // the cover of its first album
  // The second list holds the pictures of the top folder itself, which is only top.jpg.
  EXPECT_EQ(top.All("ul")[1]->All("img").size(), 1u);  // the top's own picture
  // The breadcrumb of a nested album leads up, level by level.
  HtmlElement day = ParseHtml(ReadFile(web + "/Sea & Sky/Day 1/index.html"));
  std::vector<std::pair<std::string, std::string>> trail;
  for (const auto* a : day.All("nav")[0]->All("a")) trail.emplace_back(a->InnerText(), a->AttrOr("href"));
  // The crumb links climb one level per step: the gallery root is two levels up and Sea & Sky is
  // one level up. The current album is not among the links.
  EXPECT_EQ(trail, (std::vector<std::pair<std::string, std::string>>{{s.Heading, "../../index.html"},
                                                                      {"Sea & Sky", "../index.html"}}));
  EXPECT_EQ(day.All("h1")[0]->InnerText(), "Day 1");
  EXPECT_EQ(day.All("img").size(), 2u);
  EXPECT_EQ(ModernBrokenRefs(web), std::vector<std::string>{});
  // Every file listed as produced must exist as a regular file.
  for (const auto& f : r.ProducedGalleryFiles) EXPECT_TRUE(fs::is_regular_file(f)) << f;
}

}  // namespace
}  // namespace pictaro::test
