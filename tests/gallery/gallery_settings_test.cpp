#include "core/settings/gallery_settings.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include "core/settings/ini_access.h"
#include "core/settings/ini_file.h"
#include "support/test_env.h"

namespace pictaro {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

struct SettingsFixture : ::testing::Test {
  TempDir dir;
  TGalleryFiles files{dir / "thumbnail.dat", dir / "heading.dat", dir / "comment.dat"};
};

TEST_F(SettingsFixture, MissingFilesGiveTheFirstUseValues) {
  GallerySettings s = LoadGallerySettings(files, "/home/me/Pictures/trip");
  EXPECT_EQ(s.PageNamePrefix, "pictures");
  EXPECT_EQ(PageExtension(s), ".html");
  EXPECT_EQ(s.TableCols, 5);
  EXPECT_EQ(s.TableRows, 5);
  EXPECT_EQ(s.TableBorder, 0);
  EXPECT_EQ(s.BackgroundColor, kColorNone);
  EXPECT_EQ(s.BorderColor, kColorNone);
  EXPECT_EQ(s.Align, TGalleryAlign::Center);
  EXPECT_EQ(s.Width, 200);  // a first use makes Modern pages, whose grid wants larger thumbnails
  EXPECT_EQ(s.ImageAlign, TGalleryImageAlign::Default);
  EXPECT_TRUE(s.Lowercase);
  EXPECT_FALSE(s.FileName || s.FileSize || s.FileDim || s.DontUnderline || s.Hover);
  EXPECT_EQ(s.Target, "_self");
  EXPECT_TRUE(s.Thumbnail && s.SmallerOrg && s.Launch);
  EXPECT_EQ(s.OrgWidth, 1000);
  EXPECT_EQ(s.Homepage, "http://www.");
  EXPECT_EQ(s.PageStyle, TGalleryPageStyle::Modern);
  EXPECT_EQ(s.Format, TGalleryFormat::Jpeg);
  EXPECT_FALSE(s.ShowPhotoData);
  EXPECT_EQ(ThumbnailExtension(s), ".jpg");
  EXPECT_TRUE(s.ImgAutoRotate);  // camera photos come out upright
  EXPECT_FALSE(s.FastResize);    // full decode, then Bell
  EXPECT_EQ(s.PageTitle, "My Pictures");
  EXPECT_EQ(s.OutputFolder, "/home/me/Pictures/trip");
  EXPECT_EQ(s.PageBackground, 16777215);
  EXPECT_EQ(s.PageText, 0);
  EXPECT_EQ(s.PageLink, 16711680);
  EXPECT_EQ(s.PageVLink, 16711935);
  EXPECT_EQ(s.PageALink, 255);
  EXPECT_EQ(s.PageFontName, "Tahoma");
  EXPECT_EQ(s.PageFontSize, 10);
  EXPECT_EQ(s.Heading, "My Pictures");
  EXPECT_EQ(s.Comment, "This is a comment that might describe the images.");
  EXPECT_FALSE(test::FileExists(files.Settings));  // loading writes nothing
}

// A value for every key that differs from its default and stays in range.
GallerySettings EveryKeyChanged() {
  GallerySettings s;
  s.PageNamePrefix = "trip page";
  s.Extension = TGalleryExtension::Htm;
  s.TableCols = 7;
  s.TableRows = 3;
  s.TableBorder = 4;
  s.BackgroundColor = 0x123456;
  s.BorderColor = 0;
  s.Align = TGalleryAlign::FullWidth;
  s.CellPadding = 9;
  s.Width = 150;
  s.ImageAlign = TGalleryImageAlign::AbsBottom;
  s.Lowercase = false;
  s.FileName = s.FileSize = s.FileDim = true;
  s.Target = "_blank";
  s.Thumbnail = false;
  s.SmallerOrg = false;
  s.OrgWidth = 800;
  s.Homepage = "https://example.org/~me/";
  s.Format = TGalleryFormat::Webp;  // the value after the first two, so both older ones keep their meaning
  s.ImgAutoRotate = false;
  s.FastResize = true;
  s.PageStyle = TGalleryPageStyle::Modern;
  s.ShowPhotoData = true;
  s.PageTitle = "Trip <b>2024</b>";
  s.OutputFolder = "/srv/www/trip";
  s.Launch = false;
  s.DontUnderline = s.Hover = true;
  s.PageBackground = 0x010203;
  s.PageText = 0x0000FF;
  s.PageLink = 0x00FF00;
  s.PageVLink = 0x808080;
  s.PageALink = 0xABCDEF;
  s.PageFontName = "DejaVu Sans";
  s.PageFontSize = 14;
  s.Heading = "Line one\n<i>Line two</i>\n";
  s.Comment = "";
  return s;
}

// Galleries made again from settings stored before the page styles keep
// their pages: a stored file without the keys reads Classic with its GIFs.
TEST_F(SettingsFixture, AStoredFileWithoutPageStyleReadsClassic) {
  WriteFile(files.Settings, "[STEP1]\nTableCols=4\n");
  GallerySettings s = LoadGallerySettings(files, "");
  EXPECT_EQ(s.PageStyle, TGalleryPageStyle::Classic);
  EXPECT_EQ(s.Format, TGalleryFormat::Gif);
  EXPECT_EQ(s.Width, 100);
  EXPECT_EQ(s.OrgWidth, 640);
  EXPECT_EQ(s.TableCols, 4);
  EXPECT_EQ(ThumbnailExtension(s), ".gif");
  // A stored style is kept; a style out of range reads as the value of a stored file.
  WriteFile(files.Settings, "[STEP1]\nPageStyle=1\nFormat=0\n");
  s = LoadGallerySettings(files, "");
  EXPECT_EQ(s.PageStyle, TGalleryPageStyle::Modern);
  EXPECT_EQ(PictureFormat(s), TGalleryFormat::Jpeg);  // Modern pages take no GIF
  EXPECT_EQ(ThumbnailExtension(s), ".jpg");
  WriteFile(files.Settings, "[STEP1]\nPageStyle=7\n");
  EXPECT_EQ(LoadGallerySettings(files, "").PageStyle, TGalleryPageStyle::Classic);
}

TEST_F(SettingsFixture, EveryKeyRoundTrips) {
  const GallerySettings changed = EveryKeyChanged();
  // Each field really differs from its default, so the round trip proves each key.
  const GallerySettings defaults;
  for (const TGalleryField& f : GalleryFields())
    EXPECT_NE(GalleryFieldText(changed, f), GalleryFieldText(defaults, f)) << f.Key;
  std::string error;
  ASSERT_TRUE(SaveGallerySettings(files, changed, &error)) << error;
  EXPECT_EQ(LoadGallerySettings(files, "/elsewhere"), changed);
  EXPECT_EQ(ReadFile(files.Heading), "Line one\n<i>Line two</i>\n\n");
  EXPECT_EQ(ReadFile(files.Comment), "");  // an empty memo: an empty file, read back as empty, not the default

  // The defaults round-trip as well, with the stored output folder.
  GallerySettings d;
  d.OutputFolder = "/out";
  ASSERT_TRUE(SaveGallerySettings(files, d));
  EXPECT_EQ(LoadGallerySettings(files, "/elsewhere"), d);
}

TEST_F(SettingsFixture, StoredLayoutUsesBothSectionsAndColourIntegers) {
  GallerySettings s;
  s.BorderColor = kColorNone;
  s.BackgroundColor = 16711680;
  ASSERT_TRUE(SaveGallerySettings(files, s));
  IniFile ini = IniFile::Load(files.Settings);
  EXPECT_EQ(ini.Sections(), (std::vector<std::string>{"STEP1", "STEP2"}));
  EXPECT_EQ(ini.Get("STEP1", "BorderColor"), "-1");
  EXPECT_EQ(ini.Get("STEP1", "BackgroundColor"), "16711680");
  EXPECT_EQ(ini.Get("STEP1", "Lowercase"), "1");
  EXPECT_EQ(ini.Get("STEP2", "PageVLink"), "16711935");
  EXPECT_EQ(ini.Entries("STEP1").size() + ini.Entries("STEP2").size(), GalleryFields().size());
  // -1 read back is "None" again.
  EXPECT_EQ(LoadGallerySettings(files, "").BorderColor, kColorNone);
}

TEST_F(SettingsFixture, ReadRulesOfTheSettingsComponent) {
  WriteFile(files.Settings,
            "[STEP1]\nPageNamePrefix=\nTarget=\nLowercase=2\nFileName=1\nThumbnail=3\nTableCols=abc\n"
            "TableRows=0\nTableBorder=99\nWidth=5\nOrgWidth=5000\n"
            "Extension=2\nAlign=-1\nImageAlign=10\nFormat=7\nBackgroundColor=-2\nBorderColor=16777216\n"
            "Homepage=" + std::string(250, 'h') + "\n"
            "[STEP2]\nPageText=-1\nPageLink=$FF\nPageFontSize=0\nLaunch=0\n");
  WriteFile(files.Heading, "First\r\nSecond\r\n");
  GallerySettings s = LoadGallerySettings(files, "/d");
  EXPECT_EQ(s.PageNamePrefix, "");  // an empty stored text stays empty
  EXPECT_EQ(s.Target, "");
  EXPECT_FALSE(s.Lowercase);        // anything but 1 is false
  EXPECT_TRUE(s.FileName);
  EXPECT_FALSE(s.Thumbnail);        // 3 is not 1 either
  EXPECT_EQ(s.TableCols, 5);        // not a number: the default
  EXPECT_EQ(s.TableRows, 1);        // spin boxes keep to their range
  EXPECT_EQ(s.TableBorder, 10);
  EXPECT_EQ(s.Width, 10);
  EXPECT_EQ(s.OrgWidth, 1000);
  EXPECT_EQ(s.Extension, TGalleryExtension::Html);  // list indexes outside their list: the factory value
  EXPECT_EQ(s.Align, TGalleryAlign::Center);
  EXPECT_EQ(s.ImageAlign, TGalleryImageAlign::Default);
  EXPECT_EQ(s.Format, TGalleryFormat::Gif);
  EXPECT_EQ(s.BackgroundColor, kColorNone);  // not a colour: the default
  EXPECT_EQ(s.BorderColor, kColorNone);
  EXPECT_EQ(s.Homepage, std::string(200, 'h'));
  EXPECT_EQ(s.PageText, 0);
  EXPECT_EQ(s.PageLink, 255);
  EXPECT_EQ(s.PageFontSize, 1);
  EXPECT_FALSE(s.Launch);
  EXPECT_EQ(s.Heading, "First\nSecond");
  EXPECT_EQ(s.Comment, "This is a comment that might describe the images.");
}

// The enumerated keys reach their own typed member through the stored
// number, in the file and by name, and write the same number back.
TEST_F(SettingsFixture, EnumeratedKeysTakeTheirStoredNumbersAndNames) {
  WriteFile(files.Settings, "[STEP1]\nExtension=1\nAlign=2\nImageAlign=6\nFormat=2\nPageStyle=1\n");
  const GallerySettings stored = LoadGallerySettings(files, "/d");
  GallerySettings named;
  for (const auto& [key, name] :
       {std::pair{"Extension", "htm"}, std::pair{"Align", "100%"}, std::pair{"ImageAlign", "absmiddle"},
        std::pair{"Format", "webp"}, std::pair{"PageStyle", "modern"}})
    ASSERT_EQ(SetGalleryFieldFromText(named, *FindGalleryField(key), name), "") << key;
  for (const GallerySettings& s : {stored, named}) {
    EXPECT_EQ(s.Extension, TGalleryExtension::Htm);
    EXPECT_EQ(s.Align, TGalleryAlign::FullWidth);
    EXPECT_EQ(s.ImageAlign, TGalleryImageAlign::AbsMiddle);
    EXPECT_EQ(s.Format, TGalleryFormat::Webp);
    EXPECT_EQ(s.PageStyle, TGalleryPageStyle::Modern);
    EXPECT_EQ(GalleryFieldText(s, *FindGalleryField("ImageAlign")), "6");
    EXPECT_EQ(GalleryFieldMeaning(s, *FindGalleryField("Align")), "full-width - 100% of the page width");
  }
  ASSERT_TRUE(SaveGallerySettings(files, named));
  const IniFile ini = IniFile::Load(files.Settings);
  for (const auto& [key, number] : {std::pair{"Extension", "1"}, std::pair{"Align", "2"}, std::pair{"ImageAlign", "6"},
                                    std::pair{"Format", "2"}, std::pair{"PageStyle", "1"}})
    EXPECT_EQ(ini.Get("STEP1", key), number) << key;
}

TEST_F(SettingsFixture, SavingKeepsOtherKeysAndLeavesNoTemporaryFiles) {
  WriteFile(files.Settings, "; my notes\n[STEP1]\nTableCols=3\nMine=keep\n[Other]\nx=1\n");
  GallerySettings s = LoadGallerySettings(files, "");
  EXPECT_EQ(s.TableCols, 3);
  s.TableCols = 4;
  ASSERT_TRUE(SaveGallerySettings(files, s));
  IniFile ini = IniFile::Load(files.Settings);
  EXPECT_EQ(ini.Get("STEP1", "TableCols"), "4");
  EXPECT_EQ(ini.Get("STEP1", "Mine"), "keep");
  EXPECT_EQ(ini.Get("Other", "x"), "1");
  EXPECT_EQ(ReadFile(files.Settings).rfind("; my notes\n", 0), 0u);
  int entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
    entries += e.path().filename() != ".pictaro-settings.lock";  // the settings lock stays
  EXPECT_EQ(entries, 3);
}

// Two editors that read the settings before either saved: each writes only
// what it changed, so both changes are kept.
TEST_F(SettingsFixture, EditorsThatReadTheSameSettingsKeepEachOthersChanges) {
  ASSERT_TRUE(SaveGallerySettings(files, GallerySettings{}));
  const GallerySettings wizardRead = LoadGallerySettings(files, "");
  const GallerySettings scriptRead = LoadGallerySettings(files, "");
  GallerySettings script = scriptRead;
  script.TableCols = 7;
  script.Heading = "From the script";
  ASSERT_TRUE(SaveGallerySettings(files, script, nullptr, &scriptRead));
  GallerySettings wizard = wizardRead;
  wizard.TableRows = 2;
  ASSERT_TRUE(SaveGallerySettings(files, wizard, nullptr, &wizardRead));
  GallerySettings now = LoadGallerySettings(files, "");
  EXPECT_EQ(now.TableCols, 7);
  EXPECT_EQ(now.TableRows, 2);
  EXPECT_EQ(now.Heading, "From the script");
}

TEST_F(SettingsFixture, AFailedWriteIsReportedAndChangesNothing) {
  GallerySettings s;
  ASSERT_TRUE(SaveGallerySettings(files, s));
  // The heading file's place is taken by a folder: that one file fails.
  std::filesystem::remove(files.Heading);
  std::filesystem::create_directory(files.Heading);
  s.TableCols = 9;
  std::string error;
  EXPECT_FALSE(SaveGallerySettings(files, s, &error));
  EXPECT_NE(error.find(files.Heading), std::string::npos) << error;
  EXPECT_EQ(IniFile::Load(files.Settings).Get("STEP1", "TableCols"), "9");  // the others are still written
  // A settings file in a "folder" that is a regular file cannot be written.
  WriteFile(dir / "plain", "x");
  TGalleryFiles bad{dir / "plain/thumbnail.dat", dir / "plain/heading.dat", dir / "plain/comment.dat"};
  EXPECT_FALSE(SaveGallerySettings(bad, s, &error));
  EXPECT_EQ(ReadFile(dir / "plain"), "x");
}

TEST_F(SettingsFixture, AWriteCutShortLeavesTheTextFilesAsTheyWere) {
  GallerySettings s;
  s.Heading = std::string(3000, 'h');
  s.Comment = std::string(3000, 'c');
  ASSERT_TRUE(SaveGallerySettings(files, s));
  const std::string heading = ReadFile(files.Heading), comment = ReadFile(files.Comment);
  s.Heading = std::string(3000, 'H');
  s.Comment = std::string(3000, 'C');
  // A file-size limit stops each rewrite part-way, like a full disk.
  struct rlimit old {};
  ::getrlimit(RLIMIT_FSIZE, &old);
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  small.rlim_cur = 1024;
  ::setrlimit(RLIMIT_FSIZE, &small);
  const bool ok = SaveGallerySettings(files, s);
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(ok);
  EXPECT_EQ(ReadFile(files.Heading), heading);
  EXPECT_EQ(ReadFile(files.Comment), comment);
  int entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
    entries += e.path().filename() != ".pictaro-settings.lock";  // the settings lock stays
  EXPECT_EQ(entries, 3) << "no temporary file is left behind";
}

TEST(GalleryFieldText, SetFromTextChecksEachKind) {
  struct Case {
    const char* key;
    std::string text;
    bool ok;
    std::string stored;  // the field's text afterwards when ok
  } cases[] = {
      {"TableCols", "12", true, "12"},
      {"TableCols", "0", false, ""},
      {"TableCols", "201", false, ""},
      {"tablecols", "x", false, ""},
      {"Extension", "1", true, "1"},
      {"Extension", "2", false, ""},
      {"Lowercase", "0", true, "0"},
      {"Lowercase", "maybe", false, ""},
      {"Lowercase", "yes", true, "1"},
      {"FileName", "Off", true, "0"},
      {"Extension", "htm", true, "1"},
      {"PageStyle", "MODERN", true, "1"},
      {"PageStyle", " classic ", true, "0"},
      {"PageStyle", "sepia", false, ""},
      {"Format", "webp", true, "2"},
      {"Format", "jpg", true, "1"},
      {"Align", "centre", true, "1"},
      {"Align", "full-width", true, "2"},
      {"ImageAlign", "absbottom", true, "9"},
      {"ImageAlign", "justify", false, ""},
      {"TableCols", "modern", false, ""},
      {"BorderColor", "none", true, "-1"},
      {"BorderColor", "#FF0000", true, "255"},
      {"BackgroundColor", "#0000ff", true, "16711680"},
      {"PageLink", "none", false, ""},
      {"PageLink", "-1", false, ""},
      {"PageText", "0x00FF00", true, "65280"},
      {"PageTitle", "", true, ""},
      {"PageNamePrefix", std::string(201, 'p'), false, ""},
  };
  for (const auto& c : cases) {
    GallerySettings s;
    const TGalleryField* f = FindGalleryField(c.key);
    ASSERT_NE(f, nullptr) << c.key;
    const GallerySettings before = s;
    std::string error = SetGalleryFieldFromText(s, *f, c.text);
    EXPECT_EQ(error.empty(), c.ok) << c.key << "=" << c.text << ": " << error;
    if (c.ok) {
      EXPECT_EQ(GalleryFieldText(s, *f), c.stored) << c.key;
    } else {
      EXPECT_EQ(s, before) << c.key;
      EXPECT_NE(error.find(f->Key), std::string::npos) << error;
    }
  }
  EXPECT_EQ(FindGalleryField("NoSuchKey"), nullptr);
  GallerySettings s;
  EXPECT_EQ(SetGalleryFieldFromText(s, *FindGalleryField("PageStyle"), "sepia"),
            "PageStyle: expected classic (0), modern (1), got \"sepia\"");
  EXPECT_EQ(SetGalleryFieldFromText(s, *FindGalleryField("Format"), "7"),
            "Format: 7 is outside the allowed values 0..2 (gif (0), jpeg (1), webp (2))");
}

// Every list key has a name for each of its values, and the name is read
// back as that value: a list key added later cannot be left without names.
TEST(GalleryFieldText, EveryListValueHasAName) {
  for (const TGalleryField& f : GalleryFields()) {
    if (f.What != TGalleryField::kEnum) continue;
    for (int v = f.Min; v <= f.Max; ++v) {
      GallerySettings s;
      std::string meaning = [&] {
        GallerySettings t;
        EXPECT_EQ(SetGalleryFieldFromText(t, f, std::to_string(v)), "") << f.Key;
        return GalleryFieldMeaning(t, f);
      }();
      ASSERT_FALSE(meaning.empty()) << f.Key << " " << v;
      const std::string name = meaning.substr(0, meaning.find(" - "));
      EXPECT_EQ(SetGalleryFieldFromText(s, f, name), "") << f.Key << "=" << name;
      EXPECT_EQ(GalleryFieldText(s, f), std::to_string(v)) << f.Key << "=" << name;
      EXPECT_NE(GalleryFieldValuesText(f).find(name + " (" + std::to_string(v) + ")"), std::string::npos) << f.Key;
    }
  }
}

}  // namespace
}  // namespace pictaro
