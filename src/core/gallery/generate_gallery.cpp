#include "core/gallery/generate_gallery.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>

#include "base/ascii.h"
#include "base/atomic_file.h"
#include "base/file_checks.h"
#include "base/file_error.h"
#include "base/temp_files.h"
#include "core/batch/file_collect.h"
#include "core/batch/memory_budget.h"
#include "core/gallery/gallery_item.h"
#include "core/gallery/gallery_pages.h"
#include "core/gallery/gallery_pool.h"
#include "core/gallery/html_text.h"
#include "core/gallery/modern_pages.h"
#include "core/gallery/sorted_input.h"
#include "core/platform/shell.h"
#include "core/util/name_checks.h"
#include "core/util/same_file.h"
#include "core/work_observer.h"

namespace pictaro {
namespace {

namespace fs = std::filesystem;

std::atomic<int> runNumber{0};

std::optional<std::uintmax_t> SizeOf(const std::string& path) {
  std::error_code ec;
  auto size = fs::file_size(path, ec);
  if (ec) return std::nullopt;  // a size that cannot be read is left out of the cell
  return size;
}

void RemoveQuietly(const std::string& path) {
  if (!path.empty()) std::remove(path.c_str());
}

// The pictures of a Modern image, named after `stem`, in the order of
// ModernPictureNames.
std::vector<TGalleryPictureJob> ModernPictures(const std::string& stem, const GallerySettings& s) {
  std::vector<TGalleryPictureJob> p{{stem + "-tn.jpg", s.Width, gfJpeg, true},
                                    {stem + "-tn2.jpg", 2 * s.Width, gfJpeg, true},
                                    {stem + "-sm.jpg", s.OrgWidth, gfJpeg, false},
                                    {stem + "-sm2.jpg", 2 * s.OrgWidth, gfJpeg, false}};
  if (!s.SmallerOrg) p.push_back({stem + "-full.jpg", 0, gfJpeg, false});
  if (PictureFormat(s) == gfWebp) {
    const std::size_t jpegs = p.size();
    for (std::size_t i = 0; i < jpegs; ++i) {
      TGalleryPictureJob w = p[i];
      w.Path = w.Path.substr(0, w.Path.size() - 4) + ".webp";
      w.Format = gfWebp;
      p.push_back(w);
    }
  }
  return p;
}

// The job of a Modern image: the thumbnail and the display copy in their
// own fields, the rest in More (the order of ModernPictures without those two).
TGalleryImageJob ModernJob(const std::string& source, const std::string& stem, const GallerySettings& s) {
  std::vector<TGalleryPictureJob> p = ModernPictures(stem, s);
  TGalleryImageJob job{source, p[0].Path, p[2].Path, {}};
  for (std::size_t i = 0; i < p.size(); ++i)
    if (i != 0 && i != 2) job.More.push_back(p[i]);
  return job;
}

// The temporary paths of a Modern job in the order of ModernPictureNames.
std::vector<std::string> ModernJobPaths(const TGalleryImageJob& job) {
  std::vector<std::string> paths{job.ThumbnailPath};
  for (std::size_t i = 0; i < job.More.size(); ++i) {
    if (i == 1) paths.push_back(job.SmallerPath);
    paths.push_back(job.More[i].Path);
  }
  return paths;
}

// The image phase: pictures made (in order, or ahead on workers) and put
// under their names; then the pages are written from what was made.
class TGalleryRun {
 public:
  TGalleryRun(const std::vector<std::string>& inputFiles, const GallerySettings& s, TWorkObserver& observer,
              std::atomic<bool>& stop, const TGalleryOptions& options);
  TGalleryResult Execute();

 private:
  void PlanJobs();
  void MakeImages();
  bool TakeImage(int i, TGalleryImageResult& r);
  void PlaceImage(int i, const TGalleryImageResult& r);
  std::string PlaceFiles(int i, const TGalleryNames& names);
  std::string PlaceModernFiles(int i, const TGalleryNames& names);
  void Fail(const std::string& what);

  const GallerySettings& s_;
  TWorkObserver& observer_;
  std::atomic<bool>& stop_;
  const TGalleryOptions& options_;
  TGalleryImageMaker maker_;
  std::vector<std::string> sorted_;
  std::string out_;
  std::vector<TGalleryImageJob> jobs_;
  std::vector<bool> inFolder_;
  std::unique_ptr<TGalleryNamer> namer_;
  std::vector<TGalleryItem> items_;
  TImageComponent work_;  // the working image of a one-by-one run
  int untried_ = 0;
  TGalleryResult result_;
};

TGalleryRun::TGalleryRun(const std::vector<std::string>& inputFiles, const GallerySettings& s,
                         TWorkObserver& observer, std::atomic<bool>& stop, const TGalleryOptions& options)
    : s_(s), observer_(observer), stop_(stop), options_(options),
      maker_(options.MakeImages ? options.MakeImages : TGalleryImageMaker(MakeGalleryImages)),
      sorted_(SortedGalleryInput(inputFiles)), out_(WithTrailingSlash(s.OutputFolder)) {}

void TGalleryRun::PlanJobs() {
  // Hidden names with this process's mark, so that a later run can tell the
  // files of a killed one (base/temp_files.h).
  const std::string prefix = out_ + "." + TemporaryMark() + "-g" + std::to_string(runNumber++) + "-";
  const std::string ext = ThumbnailExtension(s_);
  std::map<std::string, bool> folderIsOut;
  std::vector<std::string> namesInFolder;
  for (std::size_t i = 0; i < sorted_.size(); ++i) {
    const std::string& source = sorted_[i];
    const std::string stem = prefix + std::to_string(i);
    if (s_.PageStyle == gpsModern) jobs_.push_back(ModernJob(source, stem, s_));
    else jobs_.push_back({source, stem + "-tn" + ext, s_.SmallerOrg ? stem + "-sm" + ext : std::string(), {}});
    std::string folder = ExtractFilePath(source);
    if (folder.empty()) folder = "./";
    auto known = folderIsOut.find(folder);
    if (known == folderIsOut.end()) known = folderIsOut.emplace(folder, SameFile(folder, out_)).first;
    inFolder_.push_back(known->second);
    if (known->second) namesInFolder.push_back(ExtractFileName(source));
  }
  const int cells = std::max(1, s_.TableCols) * std::max(1, s_.TableRows);
  const int maxPages = (static_cast<int>(sorted_.size()) + cells - 1) / cells;
  namer_ = std::make_unique<TGalleryNamer>(s_, maxPages, namesInFolder);
}

void TGalleryRun::Fail(const std::string& what) {
  observer_.LogLine("  Failed: " + what);
  result_.Failures.push_back(what);
}

void TGalleryRun::MakeImages() {
  const int n = static_cast<int>(jobs_.size());
  const int gaugeMax = std::max(1, n - 1);
  observer_.OverallGauge(0, gaugeMax);
  std::unique_ptr<TGalleryPool> pool;
  if (options_.Jobs > 1 && n > 1) pool = std::make_unique<TGalleryPool>(jobs_, s_, maker_, options_.Jobs,
                                          options_.MemoryBudget > 0 ? options_.MemoryBudget : DefaultMemoryBudget(),
                                          stop_);
  for (int i = 0; i < n; ++i) {
    if (stop_.load()) {
      untried_ = n - i;
      break;
    }
    observer_.Status("Processing: " + sorted_[static_cast<std::size_t>(i)]);
    TGalleryImageResult r;
    bool made = true;
    if (pool) made = pool->Wait(i, &r);
    else r = RunImageMaker(maker_, jobs_[static_cast<std::size_t>(i)], s_, work_);
    if (pool) pool->Taken(i);
    if (!made) {
      untried_ = n - i;
      break;
    }
    PlaceImage(i, r);
    observer_.OverallGauge(std::min(i + 1, gaugeMax), gaugeMax);
  }
  pool.reset();
  // Pictures made ahead for images after a stop are not part of the gallery.
  for (const auto& job : jobs_) {
    RemoveQuietly(job.ThumbnailPath);
    RemoveQuietly(job.SmallerPath);
    for (const auto& more : job.More) RemoveQuietly(more.Path);
  }
}

void TGalleryRun::PlaceImage(int i, const TGalleryImageResult& r) {
  const std::string& source = sorted_[static_cast<std::size_t>(i)];
  if (!r.Error.empty()) {
    Fail(r.Error);  // left out: its cell goes to the next image
    return;
  }
  const TGalleryNames names = namer_->Next(source, inFolder_[static_cast<std::size_t>(i)]);
  if (std::string error = PlaceFiles(i, names); !error.empty()) {
    Fail(error);
    return;
  }
  TGalleryItem item{source, names, {}, r.Width, r.Height, {}, r.Info};
  if (s_.PageStyle == gpsModern) {
    // MoreSizes: thumbnail, display copy, then More; the names: thumbnail, its 2x, display copy, ...
    const std::vector<std::string> pictures = ModernPictureNames(names, s_);
    std::vector<std::pair<int, int>> sizes = r.MoreSizes;
    if (sizes.size() == pictures.size()) {
      std::swap(sizes[1], sizes[2]);  // display copy and 2x thumbnail into the order of the names
      for (std::size_t k = 0; k < pictures.size(); ++k) item.PictureSizes[pictures[k]] = sizes[k];
    }
  }
  item.Size = SizeOf(s_.Thumbnail ? out_ + names.Target : source);
  if (s_.Thumbnail && s_.SmallerOrg) {
    item.Width = r.SmallerWidth;
    item.Height = r.SmallerHeight;
  }
  items_.push_back(std::move(item));
}

// Moves the made pictures to their names, or copies the source as the plain
// copy (an existing file of that name is kept). Returns "" or the reason.
std::string TGalleryRun::PlaceFiles(int i, const TGalleryNames& names) {
  const TGalleryImageJob& job = jobs_[static_cast<std::size_t>(i)];
  if (s_.PageStyle == gpsModern) return PlaceModernFiles(i, names);
  const std::string thumbnail = out_ + names.Thumbnail;
  if (std::rename(job.ThumbnailPath.c_str(), thumbnail.c_str()) != 0) return thumbnail + ": " + std::strerror(errno);
  std::string error;
  if (s_.SmallerOrg) {
    const std::string smaller = out_ + names.Smaller;
    if (std::rename(job.SmallerPath.c_str(), smaller.c_str()) != 0) error = smaller + ": " + std::strerror(errno);
  } else if (!PathExists(out_ + names.PlainCopy)) {
    try {
      CopyFileAtomically(job.Source, out_ + names.PlainCopy);
    } catch (const FileError& e) {
      error = e.what();
    }
  }
  if (!error.empty()) RemoveQuietly(thumbnail);  // the image is left out as a whole
  return error;
}

std::string TGalleryRun::PlaceModernFiles(int i, const TGalleryNames& names) {
  const std::vector<std::string> from = ModernJobPaths(jobs_[static_cast<std::size_t>(i)]);
  const std::vector<std::string> to = ModernPictureNames(names, s_);
  for (std::size_t k = 0; k < from.size() && k < to.size(); ++k) {
    if (std::rename(from[k].c_str(), (out_ + to[k]).c_str()) != 0) {
      const std::string error = out_ + to[k] + ": " + std::strerror(errno);
      for (std::size_t j = 0; j < k; ++j) RemoveQuietly(out_ + to[j]);  // the image is left out as a whole
      return error;
    }
  }
  return {};
}

TGalleryResult TGalleryRun::Execute() {
  stop_ = false;
  std::error_code ec;
  if (!sorted_.empty() && !fs::is_directory(out_.empty() ? "." : out_, ec)) {
    Fail(s_.OutputFolder + ": the output folder does not exist");
    return std::move(result_);
  }
  RemoveStaleTemporaryFiles(out_);  // left by a killed run
  PlanJobs();
  MakeImages();
  result_.Stopped = stop_.load();
  TPagePlan plan{static_cast<int>(items_.size()) + (result_.Stopped ? untried_ : 0), result_.Stopped};
  TPagesResult pages = s_.PageStyle == gpsModern ? WriteModernGallery(s_, items_, plan, out_, options_.Album)
                                                 : WriteGalleryPages(s_, items_, plan, out_);
  for (const auto& f : pages.Failures) Fail(f);
  result_.ProducedGalleryFiles = std::move(pages.Produced);
  result_.FirstPage = pages.FirstPage;
  if (!items_.empty() && s_.PageStyle == gpsModern) {
    const TGalleryItem& first = items_.front();
    auto size = first.PictureSizes.find(first.Names.Thumbnail);
    result_.Cover = {{}, first.Names.Thumbnail, first.Names.Thumbnail2x,
                     size == first.PictureSizes.end() ? 0 : size->second.first,
                     size == first.PictureSizes.end() ? 0 : size->second.second, static_cast<int>(items_.size())};
  }
  observer_.Status(result_.Stopped ? "Processing ABORTED!" : "Processing Completed!");
  return std::move(result_);
}

// One album and, before it, the albums in it.
class TAlbumRun {
 public:
  TAlbumRun(const GallerySettings& s, TWorkObserver& observer, std::atomic<bool>& stop, const TGalleryOptions& options)
      : s_(s), observer_(observer), stop_(stop), options_(options) {}

  // An album of `files` with the albums of `subFolders` in it. Returns the
  // album's result (its cover's Pictures counts the albums inside too).
  TGalleryResult Album(const std::vector<std::string>& subFolders, const std::vector<std::string>& files,
                       const std::string& out, const TAlbumContext& context, TGalleryResult& all);
  std::vector<std::string> SubFolders(const std::vector<std::string>& folders) const;

 private:
  const GallerySettings& s_;
  TWorkObserver& observer_;
  std::atomic<bool>& stop_;
  const TGalleryOptions& options_;
  bool stopped_ = false;
};

// The folders directly in `folders`, by name (ignoring case); hidden ones
// and the output folder are left out.
std::vector<std::string> TAlbumRun::SubFolders(const std::vector<std::string>& folders) const {
  std::vector<std::string> subs;
  for (const auto& folder : folders) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string name = it->path().filename().string();
      std::error_code typeError;
      if (name.empty() || name[0] == '.' || !it->is_directory(typeError)) continue;
      if (SameFile(it->path().string(), s_.OutputFolder)) continue;
      subs.push_back(it->path().string());
    }
  }
  std::sort(subs.begin(), subs.end(), [](const std::string& a, const std::string& b) {
    return AsciiLower(ExtractFileName(a)) < AsciiLower(ExtractFileName(b));
  });
  return subs;
}

TGalleryResult TAlbumRun::Album(const std::vector<std::string>& subFolders, const std::vector<std::string>& files,
                                const std::string& out, const TAlbumContext& context, TGalleryResult& all) {
  TAlbumContext here = context;
  // The albums inside first: their covers and counts go on this album's first page.
  TAlbumContext below;
  below.Trail = context.Trail;
  below.Trail.push_back({context.Name.empty() ? (s_.Heading.empty() ? s_.PageTitle : s_.Heading) : context.Name,
                         UrlPathSegment(PageFileName(s_, 1, 1))});
  for (auto& link : below.Trail) {
    link.Href = "../" + link.Href;  // the albums inside are one folder down
    std::replace(link.Name.begin(), link.Name.end(), '\n', ' ');
  }
  int pictures = 0;
  TSubAlbum cover;
  for (const std::string& sub : subFolders) {
    if (stopped_) break;
    const std::string name = ExtractFileName(sub);
    const std::string subOut = WithTrailingSlash(out) + name;
    std::error_code ec;
    fs::create_directories(subOut, ec);
    below.Name = name;
    TGalleryResult r = Album(SubFolders({sub}), CollectImageFiles({sub}, false).Files, subOut, below, all);
    if (r.Cover.Pictures == 0) {
      fs::remove(subOut, ec);  // nothing to show: no album (the folder goes again when it is still empty)
      continue;
    }
    TSubAlbum child = r.Cover;
    child.Name = name;
    child.Cover = name + "/" + child.Cover;
    child.Cover2x = name + "/" + child.Cover2x;
    here.Children.push_back(child);
    pictures += child.Pictures;
    if (cover.Cover.empty()) cover = child;
  }
  if (stopped_) return {};
  TGalleryOptions options = options_;
  options.Album = here;
  GallerySettings s = s_;
  s.OutputFolder = out;
  s.Launch = false;
  if (files.empty() && here.Children.empty()) return {};
  TGalleryResult r = TGalleryRun(files, s, observer_, stop_, options).Execute();
  if (r.Stopped) stopped_ = true;
  all.ProducedGalleryFiles.insert(all.ProducedGalleryFiles.end(), r.ProducedGalleryFiles.begin(),
                                  r.ProducedGalleryFiles.end());
  all.Failures.insert(all.Failures.end(), r.Failures.begin(), r.Failures.end());
  all.Stopped = all.Stopped || r.Stopped;
  const int own = r.Cover.Pictures;
  if (own == 0 && !cover.Cover.empty()) r.Cover = cover;  // a folder of folders shows its first album's cover
  r.Cover.Pictures = own + pictures;
  return r;
}

}  // namespace

TGalleryResult GenerateAlbumGallery(const std::vector<std::string>& roots, const GallerySettings& s,
                                    TWorkObserver& observer, std::atomic<bool>& StopRequested, DocumentOpener& opener,
                                    Prompter& prompter, const TGalleryOptions& options) {
  // Files given as such go to the top album with the pictures directly in
  // the given folders; the folders' subfolders become albums.
  TAlbumRun run(s, observer, StopRequested, options);
  TGalleryResult all;
  std::vector<std::string> folders, files;
  for (const auto& root : roots) {
    std::error_code ec;
    (fs::is_directory(root, ec) ? folders : files).push_back(root);
  }
  const std::vector<std::string> loose = files.empty() ? std::vector<std::string>{} : CollectImageFiles(files, false).Files;
  TGalleryResult r;
  if (folders.size() == 1) {
    std::vector<std::string> top = CollectImageFiles(folders, false).Files;
    top.insert(top.end(), loose.begin(), loose.end());
    r = run.Album(run.SubFolders(folders), top, s.OutputFolder, {}, all);
  } else {
    // Several folders: each is an album of the top one, beside the loose files.
    std::vector<std::string> subs = folders;
    std::sort(subs.begin(), subs.end());
    r = run.Album(subs, loose, s.OutputFolder, {}, all);
  }
  all.FirstPage = r.FirstPage;
  all.Cover = r.Cover;
  if (s.Launch && !all.Stopped && !all.FirstPage.empty()) {
    OpenDocument(all.FirstPage, opener, prompter);
    all.Launched = true;
  }
  return all;
}

TGalleryResult GenerateGallery(const std::vector<std::string>& inputFiles, const GallerySettings& s,
                               TWorkObserver& observer, std::atomic<bool>& StopRequested, DocumentOpener& opener,
                               Prompter& prompter, const TGalleryOptions& options) {
  TGalleryResult result = TGalleryRun(inputFiles, s, observer, StopRequested, options).Execute();
  if (s.Launch && !result.Stopped && !result.FirstPage.empty()) {
    OpenDocument(result.FirstPage, opener, prompter);
    result.Launched = true;
  }
  return result;
}

}  // namespace pictaro
