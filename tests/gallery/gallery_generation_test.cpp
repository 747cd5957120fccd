// Generation as a whole: links that resolve for any file name, stopping,
// sources that cannot be read, parallel runs, and files that must not
// overwrite each other.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "base/ascii.h"
#include "gallery_fixture.h"
#include "support/flush_recorder.h"

namespace pictaro::test {
namespace {

namespace fs = std::filesystem;

struct Generation : GalleryFixture {};

const std::vector<std::string> kOddNames{"my photo.jpg", "a#1.jpg", "100%.jpg", "Ärger über €.jpg",
                                         "say \"cheese\".jpg", "q?.jpg", "x&amp;y<z>.jpg", "c:d.jpg"};

TEST_F(Generation, EveryLinkResolvesWhateverTheFileNames) {
  std::vector<std::string> files;
  for (const auto& n : kOddNames) files.push_back(Source(n));
  s.FileName = true;
  s.TableCols = 2;
  s.TableRows = 2;
  for (bool smaller : {true, false}) {
    for (bool lower : {true, false}) {
      s.SmallerOrg = smaller;
      s.Lowercase = lower;
      TGalleryResult r = Run(files);
      EXPECT_TRUE(r.Failures.empty());
      EXPECT_EQ(r.ProducedGalleryFiles.size(), kOddNames.size() * 3 + 2);
      for (const auto& p : r.ProducedGalleryFiles) EXPECT_TRUE(fs::is_regular_file(p)) << p;
      EXPECT_EQ(BrokenLinks(out, r.ProducedGalleryFiles, s.Homepage), std::vector<std::string>{});
    }
  }
  // Shown names read as the files are named.
  std::string shown;
  for (const char* page : {"pictures1.html", "pictures2.html"}) shown += Page(page).InnerText();
  for (const auto& n : kOddNames) EXPECT_NE(shown.find(n), std::string::npos) << n;
}

TEST_F(Generation, APageNameStaysAGalleryPage) {
  // The plain copy photos2.jpg would get the link page photos2.html: page 2's name.
  s.PageNamePrefix = "photos";
  s.SmallerOrg = false;
  s.TableCols = 1;
  s.TableRows = 1;
  std::vector<std::string> files{Source("photos1.jpg"), Source("Photos2.JPG")};
  TGalleryResult r = Run(files);
  EXPECT_TRUE(r.Failures.empty());
  EXPECT_EQ(Page("photos2.html").All("table").size(), 1u);  // still the gallery page
  EXPECT_TRUE(FileExists(OutFile("photos1_img.html")));
  EXPECT_TRUE(FileExists(OutFile("Photos2_img.html")));
  EXPECT_EQ(BrokenLinks(out, r.ProducedGalleryFiles, s.Homepage), std::vector<std::string>{});
  HtmlElement page2 = Page("photos2.html");
  EXPECT_EQ(TableCells(page2)[0][0]->All("a")[0]->AttrOr("href"), "Photos2_img.html");
}

TEST_F(Generation, SameBaseNamesDoNotOverwriteEachOther) {
  fs::create_directories(src + "/a");
  fs::create_directories(src + "/b");
  std::vector<std::string> files{Source("a/x.jpg"), Source("b/x.jpg"), Source("b/X.png")};
  for (bool smaller : {true, false}) {
    s.SmallerOrg = smaller;
    TGalleryResult r = Run(files);
    EXPECT_TRUE(r.Failures.empty());
    std::set<std::string> distinct;
    for (const auto& p : r.ProducedGalleryFiles) distinct.insert(AsciiLower(p));
    EXPECT_EQ(distinct.size(), r.ProducedGalleryFiles.size());  // nine files and a page, no two alike
    EXPECT_EQ(r.ProducedGalleryFiles.size(), 10u);
    EXPECT_EQ(BrokenLinks(out, r.ProducedGalleryFiles, s.Homepage), std::vector<std::string>{});
  }
  // The plain copies keep each source's content.
  EXPECT_EQ(ReadFile(OutFile("x.jpg")), "source a/x.jpg");
  EXPECT_EQ(ReadFile(OutFile("x_2.jpg")), "source b/x.jpg");
  EXPECT_EQ(ReadFile(OutFile("X_3.png")), "source b/X.png");
  EXPECT_TRUE(FileExists(OutFile("tn_x_3.gif")));
}

TEST_F(Generation, AnExistingPlainCopyIsKeptAndListed) {
  s.SmallerOrg = false;
  WriteFile(OutFile("img01.jpg"), "older file");
  TGalleryResult r = Run(Sources(2));
  EXPECT_EQ(ReadFile(OutFile("img01.jpg")), "older file");
  EXPECT_EQ(ReadFile(OutFile("img02.jpg")), "source img02.jpg");
  EXPECT_EQ(r.ProducedGalleryFiles[1], OutFile("img01.jpg"));
}

TEST_F(Generation, AGalleryInsideThePhotoFolderLeavesThePhotosAlone) {
  s.OutputFolder = src;
  s.Format = TGalleryFormat::Jpeg;
  s.SmallerOrg = false;
  // A photo that happens to be named like another photo's thumbnail.
  std::vector<std::string> files{Source("a.jpg"), Source("tn_a.jpg")};
  TGalleryResult r = Run(files);
  EXPECT_TRUE(r.Failures.empty());
  EXPECT_EQ(ReadFile(src + "/tn_a.jpg"), "source tn_a.jpg");
  EXPECT_EQ(ReadFile(src + "/a.jpg"), "source a.jpg");
  EXPECT_TRUE(FileExists(src + "/tn_a_2.jpg"));
  EXPECT_EQ(BrokenLinks(src, r.ProducedGalleryFiles, s.Homepage), std::vector<std::string>{});
}

TEST_F(Generation, AnUnreadableSourceIsLeftOut) {
  s.TableCols = 2;
  s.TableRows = 2;
  auto files = Sources(5);
  fake.Broken.insert("img03.jpg");
  TGalleryResult r = Run(files);
  ASSERT_EQ(r.Failures.size(), 1u);
  EXPECT_EQ(r.Failures[0], files[2] + ": not a JPEG file");
  EXPECT_TRUE(observer.LogHas("  Failed: " + files[2] + ": not a JPEG file"));
  // Four images fill exactly one page: no empty second page, no hole.
  EXPECT_FALSE(FileExists(OutFile("pictures1.html")));
  HtmlElement page = Page("pictures.html");
  std::vector<std::string> srcs;
  for (const auto* img : page.All("img")) srcs.push_back(img->AttrOr("src"));
  EXPECT_EQ(srcs, (std::vector<std::string>{"tn_img01.gif", "tn_img02.gif", "tn_img04.gif", "tn_img05.gif"}));
  for (const auto& p : r.ProducedGalleryFiles) EXPECT_EQ(p.find("img03"), std::string::npos);
  EXPECT_FALSE(FileExists(OutFile("tn_img03.gif")));
  EXPECT_EQ(observer.Calls.back(), "status:Processing Completed!");
}

TEST_F(Generation, AFailureInsideThePictureMakerIsOneImageLeftOut) {
  TGalleryImageMaker inner = fake.Maker();
  options.MakeImages = [&](const TGalleryImageJob& job, const GallerySettings& gs, TImageComponent& w) {
    if (job.Source.find("img02") != std::string::npos) throw std::runtime_error("out of memory");
    return inner(job, gs, w);
  };
  auto files = Sources(4);
  for (int jobs : {1, 3}) {  // on a worker thread it must not end the program either
    options.Jobs = jobs;
    TGalleryResult r = Run(files);
    EXPECT_EQ(r.Failures, std::vector<std::string>{files[1] + ": out of memory"});
    EXPECT_EQ(Page("pictures.html").All("img").size(), 3u);
  }
}

// Sets the stop flag when a given status line is shown.
class StoppingObserver final : public TWorkObserver {
 public:
  StoppingObserver(std::atomic<bool>& stop, std::string when) : stop_(stop), when_(std::move(when)) {}
  std::vector<std::string> Statuses;
  void Status(const std::string& line) override {
    Statuses.push_back(line);
    if (line == when_) stop_ = true;
  }

 private:
  std::atomic<bool>& stop_;
  std::string when_;
};

TEST_F(Generation, StopDuringPageTwoOfThree) {
  s.TableCols = 2;
  s.TableRows = 2;
  s.Launch = true;
  auto files = Sources(9);
  for (int jobs : {1, 4}) {
    fs::remove_all(out);
    fs::create_directories(out);
    options.Jobs = jobs;
    StoppingObserver stopper(stop, "Processing: " + files[5]);  // the second image of page 2
    TGalleryResult r = GenerateGallery(files, s, stopper, stop, opener, prompter, options);
    EXPECT_TRUE(r.Stopped);
    EXPECT_EQ(stopper.Statuses.back(), "Processing ABORTED!");
    EXPECT_TRUE(opener.Opened.empty());
    EXPECT_FALSE(r.Launched);
    EXPECT_FALSE(FileExists(OutFile("pictures3.html")));
    HtmlElement p2 = Page("pictures2.html");
    auto rows = TableCells(p2);
    ASSERT_EQ(rows.size(), 1u) << jobs;  // its first row, cut after the image in work
    ASSERT_EQ(rows[0].size(), 2u);
    EXPECT_EQ(rows[0][1]->All("img")[0]->AttrOr("src"), "tn_img06.gif");
    // Navigation was laid out for all three pages.
    HtmlElement p1 = Page("pictures1.html");
    EXPECT_EQ(NavLinks(p1)[3], (std::pair<std::string, std::string>{"[ Last Page ]", "pictures3.html"}));
    EXPECT_EQ(TableCells(p1).size(), 2u);
    // Nothing of the images after the stop is left in the folder, made ahead or not.
    std::set<std::string> produced(r.ProducedGalleryFiles.begin(), r.ProducedGalleryFiles.end());
    EXPECT_EQ(produced.size(), 6u * 3 + 2);
    for (const auto& e : fs::directory_iterator(out)) EXPECT_TRUE(produced.count(e.path().string())) << e.path();
  }
}

TEST_F(Generation, ParallelRunsGiveTheSameGallery) {
  fs::create_directories(src + "/sub");
  std::vector<std::string> files = Sources(23);
  files.push_back(Source("sub/img05.jpg"));
  fake.Broken = {"img07.jpg", "img18.jpg"};
  s.TableCols = 3;
  s.TableRows = 2;
  s.FileName = s.FileSize = s.FileDim = true;
  // Pictures come out of order: later images are quicker.
  TGalleryImageMaker inner = fake.Maker();
  options.MakeImages = [&](const TGalleryImageJob& job, const GallerySettings& gs, TImageComponent& w) {
    std::this_thread::sleep_for(std::chrono::milliseconds(job.Source.size() % 7));
    return inner(job, gs, w);
  };
  auto snapshot = [&](const TGalleryResult& r) {
    std::vector<std::string> texts;
    for (const auto& p : r.ProducedGalleryFiles) texts.push_back(p + "\n" + ReadFile(p));
    return texts;
  };
  options.Jobs = 1;
  TGalleryResult one = Run(files);
  auto expected = snapshot(one);
  for (int jobs : {2, 8}) {
    fs::remove_all(out);
    fs::create_directories(out);
    options.Jobs = jobs;
    TGalleryResult r = Run(files);
    EXPECT_EQ(r.ProducedGalleryFiles, one.ProducedGalleryFiles) << jobs;
    EXPECT_EQ(snapshot(r), expected) << jobs;
    EXPECT_EQ(r.Failures, one.Failures);
  }
}

// A new gallery reaches the disk with one flush of its file system; a gallery
// made again over the same files flushes each file before it takes an old
// one's place.
TEST_F(Generation, NewFilesAreFlushedOnceReplacementsEachBeforeTheirRename) {
  std::vector<std::string> files = Sources(7);
  s.SmallerOrg = true;
  for (int jobs : {1, 2}) {
    fs::remove_all(out);
    fs::create_directories(out);
    options.Jobs = jobs;
    FlushRecorder flushes;
    TGalleryResult r = Run(files);
    EXPECT_TRUE(r.Failures.empty());
    EXPECT_EQ(flushes.Calls(), std::vector<std::string>{"syncfs " + out}) << jobs;
    flushes.Clear();
    r = Run(files);
    std::vector<std::string> flushed;
    for (const auto& call : flushes.Calls())
      if (call.rfind("fsync ", 0) == 0) flushed.push_back(call.substr(6));
    std::sort(flushed.begin(), flushed.end());
    std::vector<std::string> produced = r.ProducedGalleryFiles;
    std::sort(produced.begin(), produced.end());
    EXPECT_EQ(produced.size(), 7u * 3 + 1);  // thumbnail, smaller copy and link page of each, one page
    EXPECT_EQ(flushed, produced) << jobs;
  }
}

TEST_F(Generation, PagesThatCannotBeWrittenAreReported) {
  fs::create_directories(OutFile("pictures.html"));  // a folder where the page goes
  fs::create_directories(OutFile("tn_img02_sm.html"));
  TGalleryResult r = Run(Sources(2));
  ASSERT_EQ(r.Failures.size(), 2u);
  EXPECT_EQ(r.Failures[0].rfind(OutFile("tn_img02_sm.html"), 0), 0u) << r.Failures[0];
  EXPECT_EQ(r.Failures[1].rfind(OutFile("pictures.html"), 0), 0u) << r.Failures[1];
  EXPECT_TRUE(r.FirstPage.empty());
  EXPECT_EQ(std::count(r.ProducedGalleryFiles.begin(), r.ProducedGalleryFiles.end(), OutFile("pictures.html")), 0);
  EXPECT_EQ(std::count(r.ProducedGalleryFiles.begin(), r.ProducedGalleryFiles.end(), OutFile("tn_img02_sm.html")),
            0);
  EXPECT_TRUE(observer.LogHas("  Failed: " + r.Failures[1]));
}

TEST_F(Generation, AMissingOutputFolderStopsBeforeAnyWork) {
  s.OutputFolder = dir / "nowhere";
  TGalleryResult r = Run(Sources(2));
  ASSERT_EQ(r.Failures.size(), 1u);
  EXPECT_TRUE(fake.Made.empty());
  EXPECT_TRUE(r.ProducedGalleryFiles.empty());
}

}  // namespace
}  // namespace pictaro::test
