#include "core/gallery/gallery_names.h"

#include <gtest/gtest.h>

namespace pictaro {
namespace {

TEST(GalleryFileNames, HolidayExample) {
  GallerySettings s;  // GIF thumbnails, lower-case names, smaller originals
  TGalleryNames n = GalleryFileNames("/photos/Holiday.JPG", s);
  EXPECT_EQ(n.Thumbnail, "tn_holiday.gif");
  EXPECT_EQ(n.Smaller, "tn_holiday_sm.gif");
  EXPECT_EQ(n.Target, "tn_holiday_sm.gif");
  EXPECT_EQ(n.LinkPage, "tn_holiday_sm.html");
  s.SmallerOrg = false;
  n = GalleryFileNames("/photos/Holiday.JPG", s);
  EXPECT_EQ(n.PlainCopy, "Holiday.JPG");  // never lower-cased
  EXPECT_EQ(n.Target, "Holiday.JPG");
  EXPECT_EQ(n.LinkPage, "Holiday.html");
  s.Lowercase = false;
  s.Format = TGalleryFormat::Jpeg;
  s.Extension = TGalleryExtension::Htm;
  n = GalleryFileNames("/photos/Holiday.JPG", s, 3);
  EXPECT_EQ(n.Thumbnail, "tn_Holiday_3.jpg");
  EXPECT_EQ(n.Smaller, "tn_Holiday_3_sm.jpg");
  EXPECT_EQ(n.PlainCopy, "Holiday_3.JPG");
  EXPECT_EQ(n.LinkPage, "Holiday_3.htm");
  s.Format = TGalleryFormat::Webp;
  s.SmallerOrg = true;
  n = GalleryFileNames("/photos/Holiday.JPG", s);
  EXPECT_EQ(n.Thumbnail, "tn_Holiday.webp");
  EXPECT_EQ(n.Smaller, "tn_Holiday_sm.webp");
  EXPECT_EQ(n.LinkPage, "tn_Holiday_sm.htm");
}

TEST(PageFileName, NumberedOnlyWithSeveralPages) {
  GallerySettings s;
  s.PageNamePrefix = "photos";
  EXPECT_EQ(PageFileName(s, 1, 1), "photos.html");
  EXPECT_EQ(PageFileName(s, 1, 2), "photos1.html");
  EXPECT_EQ(PageFileName(s, 12, 12), "photos12.html");
  s.PageNamePrefix = "../up/p";
  EXPECT_EQ(PageFileName(s, 2, 3), ".._up_p2.html");  // pages stay in the output folder
}

TEST(TGalleryNamer, SameBaseNamesGetNumbers) {
  GallerySettings s;
  TGalleryNamer namer(s, 1, {});
  EXPECT_EQ(namer.Next("/a/x.jpg", false).Thumbnail, "tn_x.gif");
  TGalleryNames second = namer.Next("/b/x.png", false);
  EXPECT_EQ(second.Thumbnail, "tn_x_2.gif");
  EXPECT_EQ(second.Smaller, "tn_x_2_sm.gif");
  EXPECT_EQ(second.LinkPage, "tn_x_2_sm.html");
  EXPECT_EQ(namer.Next("/c/X.gif", false).Thumbnail, "tn_x_3.gif");  // the names differ only in case
  // Plain copies: x.jpg and x.png differ, but their link pages would not.
  s.SmallerOrg = false;
  TGalleryNamer plain(s, 1, {});
  EXPECT_EQ(plain.Next("/a/x.jpg", false).PlainCopy, "x.jpg");
  TGalleryNames n = plain.Next("/b/x.png", false);
  EXPECT_EQ(n.PlainCopy, "x_2.png");
  EXPECT_EQ(n.LinkPage, "x_2.html");
}

// Thousands of cameras' IMG_0001.jpg from as many folders, among other
// names: each gets the next free number, as a search from 1 would give.
TEST(TGalleryNamer, ManySourcesOfOneNameAreNumberedInTurn) {
  GallerySettings s;
  TGalleryNamer namer(s, 1, {});
  EXPECT_EQ(namer.Next("/x/img_0001_3.jpg", false).Thumbnail, "tn_img_0001_3.gif");  // takes number 3's names
  for (int i = 1; i <= 3000; ++i) {
    const std::string expected = i == 1 ? "tn_img_0001.gif" : "tn_img_0001_" + std::to_string(i >= 3 ? i + 1 : i) + ".gif";
    ASSERT_EQ(namer.Next("/f" + std::to_string(i) + "/IMG_0001.jpg", false).Thumbnail, expected) << i;
  }
  EXPECT_EQ(namer.Next("/y/IMG_0001.png", false).Thumbnail, "tn_img_0001_3002.gif");
}

TEST(TGalleryNamer, LinkPagesNeverTakeAGalleryPageName) {
  GallerySettings s;
  s.SmallerOrg = false;
  s.PageNamePrefix = "Photos";
  TGalleryNamer namer(s, 3, {});
  EXPECT_EQ(namer.Next("/a/photos2.jpg", false).LinkPage, "photos2_img.html");
  EXPECT_EQ(namer.Next("/a/PHOTOS.jpg", false).LinkPage, "PHOTOS_img.html");  // the one-page name too
  EXPECT_EQ(namer.Next("/a/photos4.jpg", false).LinkPage, "photos4.html");    // no fourth page possible
  EXPECT_EQ(namer.Next("/a/photos02.jpg", false).LinkPage, "photos02.html");  // not a page number
  EXPECT_TRUE(namer.IsPageName("photos3.html"));
  EXPECT_FALSE(namer.IsPageName("photos0.html"));
  EXPECT_FALSE(namer.IsPageName("photos1.htm"));
}

TEST(TGalleryNamer, SourcesInTheOutputFolderAreNeverOverwritten) {
  GallerySettings s;
  s.Format = TGalleryFormat::Jpeg;
  // The output folder holds a photo that is named like another's thumbnail.
  TGalleryNamer namer(s, 1, {"tn_a.jpg", "a.jpg"});
  EXPECT_EQ(namer.Next("/out/a.jpg", true).Thumbnail, "tn_a_2.jpg");
  s.SmallerOrg = false;
  TGalleryNamer plain(s, 1, {"x.jpg"});
  EXPECT_EQ(plain.Next("/elsewhere/x.jpg", false).PlainCopy, "x_2.jpg");  // another file of that name
  EXPECT_EQ(plain.Next("/out/x.jpg", true).PlainCopy, "x.jpg");           // the source itself
}

}  // namespace
}  // namespace pictaro
