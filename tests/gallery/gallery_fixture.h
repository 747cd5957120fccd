#pragma once
// Running a gallery in a test: source files in a temporary folder, a fake
// picture maker (a tiny real GIF per picture, sizes from a table) so that
// page structure can be tested without decoding photos, and recorders for
// everything the generation reports.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "base/ascii.h"
#include "core/batch/fit_in_box.h"
#include "core/gallery/generate_gallery.h"
#include "core/platform/shell.h"
#include "core/util/name_checks.h"
#include "html_doc.h"
#include "support/recording_observer.h"
#include "support/scripted_prompter.h"
#include "support/test_env.h"

namespace pictaro::test {

// A 1 x 1 GIF that every browser shows.
inline const std::string kTinyGif(
    "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00!\xf9\x04\x01\x00\x00\x00\x00,"
    "\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02D\x01\x00;",
    43);

class RecordingOpener final : public DocumentOpener {
 public:
  std::vector<std::string> Opened;
  int Open(const std::string& file, const std::string&, const std::string&) override {
    Opened.push_back(file);
    return kShellOk;
  }
};

// Makes "pictures" without an engine: sizes by source file name (default
// 300 x 200), failures for the names in Broken.
struct FakeMaker {
  std::map<std::string, std::pair<int, int>> Sizes;
  std::set<std::string> Broken;
  std::map<std::string, TPhotoInfo> Info;  // what the "metadata" of a source says (Modern)
  std::mutex Mutex;
  std::vector<std::string> Made;  // sources, in the order they were made

  TGalleryImageMaker Maker() {
    return [this](const TGalleryImageJob& job, const GallerySettings& s, TImageComponent&) {
      TGalleryImageResult r;
      const std::string name = ExtractFileName(job.Source);
      {
        std::lock_guard lock(Mutex);
        Made.push_back(job.Source);
      }
      if (Broken.count(name)) {
        r.Error = job.Source + ": not a JPEG file";
        return r;
      }
      auto it = Sizes.find(name);
      std::tie(r.Width, r.Height) = it == Sizes.end() ? std::pair(300, 200) : it->second;
      WriteFile(job.ThumbnailPath, kTinyGif);
      if (s.PageStyle == TGalleryPageStyle::Modern) {
        // Every picture of a Modern image, sized as its box asks.
        auto fit = [&](int box) {
          TSize f = box > 0 ? FitInBox(r.Width, r.Height, box, box) : TSize{r.Width, r.Height};
          if (f.Width > r.Width) f = {r.Width, r.Height};  // never enlarged
          return std::pair(f.Width, f.Height);
        };
        WriteFile(job.SmallerPath, kTinyGif);
        r.MoreSizes = {fit(s.Width), fit(s.OrgWidth)};
        for (const auto& more : job.More) {
          WriteFile(more.Path, kTinyGif);
          r.MoreSizes.push_back(fit(more.Box));
        }
        std::tie(r.SmallerWidth, r.SmallerHeight) = r.MoreSizes[1];
        auto info = Info.find(name);
        if (info != Info.end()) r.Info = info->second;
        return r;
      }
      if (!job.SmallerPath.empty()) {
        WriteFile(job.SmallerPath, kTinyGif + std::string(static_cast<std::size_t>(s.OrgWidth), 'x'));
        TSize small = FitInBox(r.Width, r.Height, s.OrgWidth, s.OrgWidth);
        r.SmallerWidth = small.Width;
        r.SmallerHeight = small.Height;
      }
      return r;
    };
  }
};

struct GalleryFixture : ::testing::Test {
  TempDir dir;
  std::string src = dir / "src";
  std::string out = dir / "out";
  GallerySettings s;
  FakeMaker fake;
  RecordingObserver observer;
  ScriptedPrompter prompter;
  RecordingOpener opener;
  std::atomic<bool> stop{false};
  TGalleryOptions options;

  GalleryFixture() {
    std::filesystem::create_directories(src);
    std::filesystem::create_directories(out);
    s.OutputFolder = out;
    s.Launch = false;
    options.MakeImages = fake.Maker();
  }

  // Source files named img01.jpg ... (content: their name).
  std::vector<std::string> Sources(int count, const std::string& stem = "img") {
    std::vector<std::string> files;
    for (int i = 1; i <= count; ++i) {
      char name[64];
      std::snprintf(name, sizeof name, "%s%02d.jpg", stem.c_str(), i);
      files.push_back(Source(name));
    }
    return files;
  }
  std::string Source(const std::string& name) {
    std::string path = src + "/" + name;
    WriteFile(path, "source " + name);
    return path;
  }

  TGalleryResult Run(const std::vector<std::string>& files) {
    return GenerateGallery(files, s, observer, stop, opener, prompter, options);
  }

  std::string OutFile(const std::string& name) const { return out + "/" + name; }
  HtmlElement Page(const std::string& name) const { return ParseHtml(ReadFile(OutFile(name))); }
};

// Each row of the page's (first) table as its cells.
inline std::vector<std::vector<const HtmlElement*>> TableCells(const HtmlElement& page) {
  std::vector<std::vector<const HtmlElement*>> rows;
  auto tables = page.All("table");
  if (tables.empty()) return rows;
  for (const HtmlElement* tr : tables[0]->All("tr")) rows.push_back(tr->All("td"));
  return rows;
}

// The captions and targets of the links outside the table (navigation).
inline std::vector<std::pair<std::string, std::string>> NavLinks(const HtmlElement& page) {
  std::vector<std::pair<std::string, std::string>> links;
  auto tables = page.All("table");
  std::set<const HtmlElement*> inTable;
  for (const auto* t : tables)
    for (const auto* a : t->All("a")) inTable.insert(a);
  for (const auto* a : page.All("a"))
    if (!inTable.count(a)) links.emplace_back(a->InnerText(), a->AttrOr("href"));
  return links;
}

// Decodes %XX escapes of a URL path.
inline std::string PercentDecoded(const std::string& url) {
  std::string out;
  for (std::size_t i = 0; i < url.size(); ++i) {
    if (url[i] == '%' && i + 2 < url.size()) {
      out += static_cast<char>(std::stoi(url.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += url[i];
    }
  }
  return out;
}

// Every href and src of every page written resolves to a file in the output
// folder (the website address excepted). Returns the problems found.
inline std::vector<std::string> BrokenLinks(const std::string& out, const std::vector<std::string>& produced,
                                     const std::string& homepage) {
  std::vector<std::string> broken;
  for (const auto& path : produced) {
    if (!EndsWith(path, ".html") && !EndsWith(path, ".htm")) continue;
    HtmlElement page = ParseHtml(ReadFile(path));
    std::vector<std::string> refs;
    for (const auto* a : page.All("a")) refs.push_back(a->AttrOr("href"));
    for (const auto* img : page.All("img")) refs.push_back(img->AttrOr("src"));
    for (const auto& ref : refs) {
      if (ref == homepage) continue;
      if (ref.find('/') != std::string::npos || ref.find('#') != std::string::npos ||
          ref.find('?') != std::string::npos || ref.find('"') != std::string::npos) {
        broken.push_back(path + ": unencoded reference " + ref);
        continue;
      }
      const std::string file = out + "/" + PercentDecoded(ref);
      if (!std::filesystem::is_regular_file(file)) broken.push_back(path + ": " + ref + " -> missing " + file);
    }
  }
  return broken;
}

// The file names of a srcset ("a.jpg 1x, b.jpg 2x").
inline std::vector<std::string> SrcSetFiles(const std::string& srcset) {
  std::vector<std::string> files;
  std::size_t start = 0;
  while (start < srcset.size()) {
    std::size_t comma = srcset.find(", ", start);
    std::string candidate = srcset.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    files.push_back(candidate.substr(0, candidate.find(' ')));
    if (comma == std::string::npos) break;
    start = comma + 2;
  }
  return files;
}

// Every reference of every page in `folder` (href, src, srcset, data-srcset,
// data-webp) that does not name a file of the folder, or leaves it.
inline std::vector<std::string> ModernBrokenRefs(const std::string& folder) {
  namespace fs = std::filesystem;
  std::vector<std::string> broken;
  const fs::path root = fs::weakly_canonical(folder);
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    if (e.path().extension() != ".html") continue;
    const std::string page = e.path().lexically_relative(root).string();
    HtmlElement doc = ParseHtml(ReadFile(e.path().string()));
    std::vector<std::string> refs;
    for (const char* tag : {"a", "link", "script", "img", "source"})
      for (const auto* el : doc.All(tag))
        for (const char* attr : {"href", "src"})
          if (el->Has(attr)) refs.push_back(el->AttrOr(attr));
    for (const char* tag : {"a", "img", "source"})
      for (const auto* el : doc.All(tag))
        for (const char* attr : {"srcset", "data-srcset", "data-webp"})
          for (const auto& f : SrcSetFiles(el->AttrOr(attr))) refs.push_back(f);
    for (std::string ref : refs) {
      if (ref.find(':') != std::string::npos || ref.empty() || ref[0] == '/') {
        broken.push_back(page + ": leaves the folder: " + ref);
        continue;
      }
      ref = ref.substr(0, ref.find('#'));
      const fs::path target = fs::weakly_canonical(e.path().parent_path() / PercentDecoded(ref));
      const std::string rel = target.lexically_relative(root).string();
      if (rel.empty() || rel.rfind("..", 0) == 0) broken.push_back(page + ": leaves the gallery: " + ref);
      else if (!fs::is_regular_file(target)) broken.push_back(page + ": missing " + ref);
    }
  }
  return broken;
}

}  // namespace pictaro::test
