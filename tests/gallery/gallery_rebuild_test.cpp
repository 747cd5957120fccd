// Making a Modern gallery again into its own folder: only the pictures whose
// source or picture settings changed are made again, pictures that left
// the list take their files with them, and nothing the gallery did not
// write is ever removed.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>

#include "core/gallery/gallery_manifest.h"
#include "gallery_fixture.h"

namespace pictaro::test {
namespace {

namespace fs = std::filesystem;

struct FileState {
  ino_t Inode = 0;
  std::int64_t Time = 0;
  bool operator==(const FileState&) const = default;
};

struct GalleryRebuild : GalleryFixture {
  GalleryRebuild() {
    s.PageStyle = TGalleryPageStyle::Modern;
    s.TableCols = 3;
    s.TableRows = 2;
    s.Format = TGalleryFormat::Webp;
  }

  // Sources made once: a rebuild must see them unchanged.
  std::vector<std::string> Make(int from, int to) {
    std::vector<std::string> files;
    for (int i = from; i <= to; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "img%02d.jpg", i);
      files.push_back(Source(name));
    }
    return files;
  }

  TGalleryResult RunClean(const std::vector<std::string>& files) {
    fake.Made.clear();
    TGalleryResult r = Run(files);
    EXPECT_TRUE(r.Failures.empty()) << r.Failures.front();
    EXPECT_EQ(ModernBrokenRefs(out), std::vector<std::string>{});
    return r;
  }

  std::map<std::string, FileState> Files() const {
    std::map<std::string, FileState> files;
    for (const auto& e : fs::directory_iterator(out)) {
      struct stat st {};
      ::stat(e.path().c_str(), &st);
      files[e.path().filename().string()] = {st.st_ino, st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec};
    }
    return files;
  }

  // The names of the picture files the gallery holds for source "imgNN.jpg".
  std::vector<std::string> FilesOf(const std::string& stem) const {
    const std::regex picture("tn_" + stem + "(@2x|_sm|_sm@2x|_full)?\\.(jpg|webp)");
    std::vector<std::string> names;
    for (const auto& [name, state] : Files())
      if (std::regex_match(name, picture)) names.push_back(name);
    return names;
  }

  std::vector<std::string> MadeNames() const {
    std::vector<std::string> names;
    for (const auto& m : fake.Made) names.push_back(ExtractFileName(m));
    return names;
  }
};

TEST_F(GalleryRebuild, AnAddedPictureIsTheOnlyOneMade) {
  std::vector<std::string> files = Make(1, 5);
  RunClean(files);
  EXPECT_EQ(fake.Made.size(), 5u);
  ASSERT_TRUE(FileExists(OutFile(kGalleryManifest)));
  const std::map<std::string, FileState> before = Files();

  files.push_back(Source("img06.jpg"));
  RunClean(files);
  EXPECT_EQ(MadeNames(), std::vector<std::string>{"img06.jpg"});
  const std::map<std::string, FileState> after = Files();
  for (const auto& [name, state] : before) {
    ASSERT_TRUE(after.count(name)) << name;
    // Pictures and pages that did not change are not touched at all.
    if (name.rfind("tn_img0", 0) == 0 && name.find(".html") == std::string::npos) {
      EXPECT_EQ(after.at(name), state) << name << " was written again";
    }
  }
  EXPECT_EQ(after.at("tn_img01_sm.html"), before.at("tn_img01_sm.html"));  // its neighbours are the same
  EXPECT_NE(after.at("tn_img05_sm.html"), before.at("tn_img05_sm.html"));  // now has a "Next"
  EXPECT_EQ(FilesOf("img06").size(), 8u);  // 4 JPEGs, 4 WebP twins
  EXPECT_EQ(Page("index.html").All("img").size(), 6u);
  // What the kept pictures show comes from the manifest: sizes as before.
  EXPECT_EQ(Page("index.html").All("img")[0]->AttrOr("width"), std::to_string(s.Width));
}

TEST_F(GalleryRebuild, APictureSettingMakesEveryPictureAgainAPageSettingNone) {
  struct Case {
    const char* name;
    std::function<void(GallerySettings&)> change;
    bool remade;
  } cases[] = {
      {"thumbnail box", [](GallerySettings& g) { g.Width = 150; }, true},
      {"display box", [](GallerySettings& g) { g.OrgWidth = 500; }, true},
      {"no WebP", [](GallerySettings& g) { g.Format = TGalleryFormat::Jpeg; }, true},
      {"whole picture", [](GallerySettings& g) { g.SmallerOrg = false; }, true},
      {"not upright", [](GallerySettings& g) { g.ImgAutoRotate = false; }, true},
      {"fast decoding", [](GallerySettings& g) { g.FastResize = true; }, true},
      {"heading", [](GallerySettings& g) { g.Heading = "Other"; }, false},
      {"file names shown", [](GallerySettings& g) { g.FileName = true; }, false},
      {"photo data", [](GallerySettings& g) { g.ShowPhotoData = true; }, false},
  };
  const std::vector<std::string> files = Make(1, 4);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    s = GallerySettings();
    s.PageStyle = TGalleryPageStyle::Modern;
    s.Format = TGalleryFormat::Webp;
    s.OutputFolder = out;
    s.Launch = false;
    RunClean(files);
    c.change(s);
    RunClean(files);
    EXPECT_EQ(fake.Made.size(), c.remade ? 4u : 0u);
    // Files of the old settings that the new ones do not make are gone.
    std::size_t webp = 0;
    for (const auto& [name, state] : Files()) webp += name.ends_with(".webp");
    EXPECT_EQ(webp, s.Format == TGalleryFormat::Webp ? FilesOf("img01").size() / 2 * 4 : 0u);
  }
}

TEST_F(GalleryRebuild, AChangedSourceIsMadeAgain) {
  std::vector<std::string> files = Make(1, 4);
  RunClean(files);
  WriteFile(files[2], "another picture, another size");
  RunClean(files);
  EXPECT_EQ(MadeNames(), std::vector<std::string>{"img03.jpg"});
  // A picture file that went missing is made again too.
  fs::remove(OutFile("tn_img02@2x.jpg"));
  RunClean(files);
  EXPECT_EQ(MadeNames(), std::vector<std::string>{"img02.jpg"});
}

TEST_F(GalleryRebuild, ARemovedPictureTakesOnlyItsOwnFiles) {
  std::vector<std::string> files = Make(1, 7);  // two grid pages
  // Files the gallery did not write, some with names it could have written.
  for (const char* other : {"notes.txt", "tn_other.jpg", "page3.html", "tn_img03_sm.html.bak"})
    WriteFile(OutFile(other), "mine");
  RunClean(files);
  ASSERT_TRUE(FileExists(OutFile("page2.html")));
  const std::vector<std::string> third = FilesOf("img03");
  ASSERT_EQ(third.size(), 8u);
  const std::map<std::string, FileState> before = Files();

  files.erase(files.begin() + 2);  // img03
  files.pop_back();                // img07: one page is enough now
  RunClean(files);
  EXPECT_TRUE(fake.Made.empty());
  const std::map<std::string, FileState> after = Files();
  for (const auto& [name, state] : before) {
    const bool itsFile = std::count(third.begin(), third.end(), name) || name == "tn_img03_sm.html" ||
                         name.rfind("tn_img07", 0) == 0 || name == "page2.html";
    EXPECT_EQ(after.count(name), itsFile ? 0u : 1u) << name;
  }
  for (const char* other : {"notes.txt", "tn_other.jpg", "page3.html", "tn_img03_sm.html.bak"})
    EXPECT_EQ(ReadFile(OutFile(other)), "mine");
  EXPECT_TRUE(FileExists(OutFile("tn_img04.jpg")));
  EXPECT_TRUE(FileExists(files.front()));  // the sources themselves
}

TEST_F(GalleryRebuild, ADamagedOrForeignManifestMeansAFullBuildAndNoRemoval) {
  const std::string foreignLine = "pictaro-gallery\t1\nsettings\t" + GalleryPictureSettings(s) + "\n";
  const struct {
    const char* name;
    std::function<std::string(const std::string&)> damage;
  } cases[] = {
      {"cut short", [](const std::string& m) { return m.substr(0, m.size() / 2); }},
      {"another program's file", [](const std::string&) { return std::string("{\"photos\": []}\n"); }},
      {"a later format", [](const std::string& m) { return "pictaro-gallery\t2" + m.substr(m.find('\n')); }},
      {"names a file outside",
       [&](const std::string& m) { return m.substr(0, m.size() - 4) + "file\t../victim.txt\nend\n"; }},
      {"empty", [](const std::string&) { return std::string(); }},
  };
  WriteFile(dir / "victim.txt", "keep me");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(out);
    fs::create_directories(out);
    std::vector<std::string> files = Make(1, 4);
    RunClean(files);
    WriteFile(OutFile(kGalleryManifest), c.damage(ReadFile(OutFile(kGalleryManifest))));
    files.erase(files.begin());  // img01 leaves the list
    RunClean(files);
    EXPECT_EQ(fake.Made.size(), 3u);              // everything made anew
    EXPECT_EQ(FilesOf("img01").size(), 8u);       // and nothing removed
    EXPECT_TRUE(FileExists(OutFile("tn_img01_sm.html")));
    EXPECT_EQ(ReadFile(dir / "victim.txt"), "keep me");
    // The new manifest is sound: the next run keeps every picture.
    RunClean(files);
    EXPECT_TRUE(fake.Made.empty());
  }
}

TEST_F(GalleryRebuild, AStoppedRunKeepsWhatTheNextRunCanUse) {
  std::vector<std::string> files = Make(1, 6);
  RunClean(files);
  WriteFile(files[0], "changed");
  WriteFile(files[4], "changed");
  options.Jobs = 1;
  auto inner = fake.Maker();
  options.MakeImages = [&](const TGalleryImageJob& job, const GallerySettings& gs, TImageComponent& w) {
    stop = true;  // the first picture made is the last one
    return inner(job, gs, w);
  };
  fake.Made.clear();
  TGalleryResult r = Run(files);
  EXPECT_TRUE(r.Stopped);
  EXPECT_EQ(MadeNames(), std::vector<std::string>{"img01.jpg"});
  EXPECT_EQ(FilesOf("img06").size(), 8u);  // not reached: kept
  options.MakeImages = fake.Maker();
  RunClean(files);
  EXPECT_EQ(MadeNames(), std::vector<std::string>{"img05.jpg"});
}

TEST_F(GalleryRebuild, AnAlbumWhoseFolderWentIsRemovedWithItsFiles) {
  auto make = [&](const std::string& rel) {
    fs::create_directories(fs::path(src + "/" + rel).parent_path());
    WriteFile(src + "/" + rel, "source");
  };
  for (const char* rel : {"top.jpg", "Trip/a.jpg", "Trip/Day 2/b.jpg", "Home/c.jpg"}) make(rel);
  TGalleryResult r = GenerateAlbumGallery({src}, s, observer, stop, opener, prompter, options);
  ASSERT_TRUE(r.Failures.empty()) << r.Failures.front();
  ASSERT_TRUE(FileExists(out + "/Trip/Day 2/tn_b.jpg"));
  WriteFile(out + "/Home/mine.txt", "mine");
  fs::remove_all(src + "/Trip");
  fs::remove_all(src + "/Home");
  fake.Made.clear();
  r = GenerateAlbumGallery({src}, s, observer, stop, opener, prompter, options);
  ASSERT_TRUE(r.Failures.empty()) << r.Failures.front();
  EXPECT_TRUE(fake.Made.empty());
  EXPECT_FALSE(fs::exists(out + "/Trip"));
  // A folder holding a file the gallery did not write stays, with that file only.
  EXPECT_EQ(ReadFile(out + "/Home/mine.txt"), "mine");
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(out + "/Home")) left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"mine.txt"});
  EXPECT_EQ(ModernBrokenRefs(out), std::vector<std::string>{});
}

TEST(GalleryManifest, KeepsEveryFieldThroughEscapes) {
  TGalleryManifest m;
  m.Settings = "style=1 box=200";
  TManifestPicture p;
  p.Source = "/photos/tab\there\nnew line\\back.jpg";
  p.SourceSize = 123456789012ULL;
  p.SourceTime = -5;
  p.Names = GalleryFileNames("/photos/x y.jpg", GallerySettings{});
  p.Names.LinkPage = "tn_x y_sm.html";
  p.Width = 3;
  p.Height = 4;
  p.Pictures = {"tn_x y.jpg", "tn_x y@2x.jpg"};
  p.PictureSizes = {{200, 133}, {400, 266}};
  p.Info = {"Title\twith tab", "Desc", "2024-07-14 18:02", "Cam", "Lens", "1/200 s"};
  m.Pictures = {p, p};
  m.Files = {"index.html", "gallery.css"};
  m.Albums = {"Sea & Sky"};
  const std::string text = FormatGalleryManifest(m);
  auto back = ParseGalleryManifest(text);
  ASSERT_TRUE(back.has_value()) << text;
  EXPECT_EQ(*back, m);
  // Every cut of it is refused, not read as a shorter manifest.
  for (std::size_t n = 0; n < text.size(); ++n) EXPECT_FALSE(ParseGalleryManifest(text.substr(0, n)).has_value()) << n;
}

}  // namespace
}  // namespace pictaro::test
