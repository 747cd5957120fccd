#include "core/gallery/generate_gallery.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

#include <sys/stat.h>
#include <unistd.h>

#include "base/ascii.h"
#include "base/atomic_file.h"
#include "base/file_checks.h"
#include "base/file_error.h"
#include "base/flush_rule.h"
#include "base/temp_files.h"
#include "core/batch/file_collect.h"
#include "core/batch/memory_budget.h"
#include "core/gallery/gallery_item.h"
#include "core/gallery/gallery_manifest.h"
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
  std::vector<TGalleryPictureJob> p{{stem + "-tn.jpg", s.Width, TGalleryFormat::Jpeg, true},
                                    {stem + "-tn2.jpg", 2 * s.Width, TGalleryFormat::Jpeg, true},
                                    {stem + "-sm.jpg", s.OrgWidth, TGalleryFormat::Jpeg, false},
                                    {stem + "-sm2.jpg", 2 * s.OrgWidth, TGalleryFormat::Jpeg, false}};
  if (!s.SmallerOrg) p.push_back({stem + "-full.jpg", 0, TGalleryFormat::Jpeg, false});
  if (PictureFormat(s) == TGalleryFormat::Webp) {
    const std::size_t jpegs = p.size();
    for (std::size_t i = 0; i < jpegs; ++i) {
      TGalleryPictureJob w = p[i];
      w.Path = w.Path.substr(0, w.Path.size() - 4) + ".webp";
      w.Format = TGalleryFormat::Webp;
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

// The size and modification time of a source, as the manifest keeps them.
struct TSourceStamp {
  bool Known = false;
  std::uintmax_t Size = 0;
  std::int64_t Time = 0;
};

TSourceStamp StampOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};
  return {true, static_cast<std::uintmax_t>(st.st_size),
          static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

bool IsFile(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The manifest of the gallery in `folder` ("" or ending with "/"), or
// nullopt when there is none or it is not one this program can trust.
std::optional<TGalleryManifest> ReadManifest(const std::string& folder) {
  if (!IsFile(folder + kGalleryManifest)) return std::nullopt;
  try {
    return ParseGalleryManifest(ReadWholeFile(folder + kGalleryManifest, std::size_t(256) << 20));
  } catch (const FileError&) {
    return std::nullopt;
  }
}

// Removes the files of an album that left the gallery, as its own manifest
// names them, the albums inside it first; the folder goes when that leaves
// it empty. A folder link is never followed.
void RemoveAlbumFiles(const std::string& folder, int depth) {
  std::error_code ec;
  if (depth > 64 || fs::is_symlink(fs::symlink_status(folder, ec)) || !fs::is_directory(folder, ec)) return;
  const std::string dir = WithTrailingSlash(folder);
  std::optional<TGalleryManifest> m = ReadManifest(dir);
  if (!m) return;
  for (const auto& album : m->Albums) RemoveAlbumFiles(dir + album, depth + 1);
  for (const auto& name : ManifestFileNames(*m))
    if (IsFile(dir + name)) std::remove((dir + name).c_str());
  std::remove((dir + kGalleryManifest).c_str());
  ::rmdir(folder.c_str());  // fails, as it should, when anything else is in it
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
  void PlanReuse();
  void PlaceImage(int i, const TGalleryImageResult& r, const TGalleryNames* given = nullptr);
  void KeepImage(int i, const TManifestPicture& kept);
  void UpdateManifest(const TPagesResult& pages);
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
  std::vector<int> itemImage_;  // per item: its image's index
  // Modern galleries keep a manifest: the pictures of an earlier run whose
  // source and settings are unchanged are kept instead of made again.
  bool incremental_ = false;
  std::optional<TGalleryManifest> old_;
  std::vector<TSourceStamp> stamps_;               // per image
  std::vector<const TManifestPicture*> reuse_;     // per image: the earlier pictures that may be kept
  std::vector<TGalleryImageJob> toMake_;           // the jobs of the images made anew
  std::vector<int> makeIndex_;                     // per image: its index in toMake_, or -1
  std::set<std::string> sourcesInFolder_;          // names of sources lying in the output folder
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
    if (s_.PageStyle == TGalleryPageStyle::Modern) jobs_.push_back(ModernJob(source, stem, s_));
    else jobs_.push_back({source, stem + "-tn" + ext, s_.SmallerOrg ? stem + "-sm" + ext : std::string(), {}});
    std::string folder = ExtractFilePath(source);
    if (folder.empty()) folder = "./";
    auto known = folderIsOut.find(folder);
    if (known == folderIsOut.end()) known = folderIsOut.emplace(folder, SameFile(folder, out_)).first;
    inFolder_.push_back(known->second);
    if (known->second) namesInFolder.push_back(ExtractFileName(source));
  }
  sourcesInFolder_.insert(namesInFolder.begin(), namesInFolder.end());
  const int cells = std::max(1, s_.TableCols) * std::max(1, s_.TableRows);
  const int maxPages = (static_cast<int>(sorted_.size()) + cells - 1) / cells;
  namer_ = std::make_unique<TGalleryNamer>(s_, maxPages, namesInFolder);
  PlanReuse();
}

// Which images keep the pictures an earlier run made: same source path,
// size and modification time, same picture settings, every picture file
// still there (the names are compared when they are given out).
void TGalleryRun::PlanReuse() {
  reuse_.assign(jobs_.size(), nullptr);
  std::map<std::string, const TManifestPicture*> earlier;
  if (incremental_) {
    stamps_.resize(jobs_.size());
    for (std::size_t i = 0; i < jobs_.size(); ++i) stamps_[i] = StampOf(sorted_[i]);
    if (old_ && old_->Settings == GalleryPictureSettings(s_))
      for (const auto& p : old_->Pictures) earlier.emplace(p.Source, &p);
  }
  for (std::size_t i = 0; i < jobs_.size(); ++i) {
    auto found = earlier.find(sorted_[i]);
    if (found != earlier.end()) {
      const TManifestPicture& p = *found->second;
      const TSourceStamp& stamp = stamps_[i];
      bool keep = stamp.Known && stamp.Size == p.SourceSize && stamp.Time == p.SourceTime &&
                  p.Pictures == ModernPictureNames(p.Names, s_);
      for (std::size_t k = 0; keep && k < p.Pictures.size(); ++k) keep = IsFile(out_ + p.Pictures[k]);
      if (keep) reuse_[i] = &p;
    }
    makeIndex_.push_back(reuse_[i] ? -1 : static_cast<int>(toMake_.size()));
    if (!reuse_[i]) toMake_.push_back(jobs_[i]);
  }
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
  if (options_.Jobs > 1 && toMake_.size() > 1)
    pool = std::make_unique<TGalleryPool>(toMake_, s_, maker_, options_.Jobs,
                                          options_.MemoryBudget > 0 ? options_.MemoryBudget : DefaultMemoryBudget(),
                                          stop_);
  for (int i = 0; i < n; ++i) {
    if (stop_.load()) {
      untried_ = n - i;
      break;
    }
    const std::size_t at = static_cast<std::size_t>(i);
    observer_.Status("Processing: " + sorted_[at]);
    if (const TManifestPicture* kept = reuse_[at]) {
      const TGalleryNames names = namer_->Next(sorted_[at], inFolder_[at]);
      if (names == kept->Names) KeepImage(i, *kept);
      else PlaceImage(i, RunImageMaker(maker_, jobs_[at], s_, work_), &names);  // its names moved
      observer_.OverallGauge(std::min(i + 1, gaugeMax), gaugeMax);
      continue;
    }
    const int k = makeIndex_[at];
    TGalleryImageResult r;
    // The image whose status is shown is finished before a stop takes
    // effect, as in a one-by-one run: when the stop came before a worker
    // started it, it is made here.
    if (!pool || !pool->Wait(k, &r)) r = RunImageMaker(maker_, toMake_[static_cast<std::size_t>(k)], s_, work_);
    if (pool) pool->Taken(k);
    PlaceImage(i, r);
    observer_.OverallGauge(std::min(i + 1, gaugeMax), gaugeMax);
  }
  pool.reset();
  // Pictures made ahead for images after a stop are not part of the gallery.
  for (const auto& job : toMake_) {
    RemoveQuietly(job.ThumbnailPath);
    RemoveQuietly(job.SmallerPath);
    for (const auto& more : job.More) RemoveQuietly(more.Path);
  }
}

void TGalleryRun::PlaceImage(int i, const TGalleryImageResult& r, const TGalleryNames* given) {
  const std::string& source = sorted_[static_cast<std::size_t>(i)];
  if (!r.Error.empty()) {
    Fail(r.Error);  // left out: its cell goes to the next image
    return;
  }
  const TGalleryNames names = given ? *given : namer_->Next(source, inFolder_[static_cast<std::size_t>(i)]);
  if (std::string error = PlaceFiles(i, names); !error.empty()) {
    Fail(error);
    return;
  }
  TGalleryItem item{source, names, {}, r.Width, r.Height, {}, r.Info};
  if (s_.PageStyle == TGalleryPageStyle::Modern) {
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
  itemImage_.push_back(i);
}

void TGalleryRun::KeepImage(int i, const TManifestPicture& kept) {
  const std::string& source = sorted_[static_cast<std::size_t>(i)];
  TGalleryItem item{source, kept.Names, {}, kept.Width, kept.Height, {}, kept.Info};
  for (std::size_t k = 0; k < kept.Pictures.size() && k < kept.PictureSizes.size(); ++k)
    item.PictureSizes[kept.Pictures[k]] = kept.PictureSizes[k];
  item.Size = SizeOf(s_.Thumbnail ? out_ + kept.Names.Target : source);
  items_.push_back(std::move(item));
  itemImage_.push_back(i);
}

// Records what the gallery now holds and removes the files of the earlier
// run that it no longer holds (only those the earlier manifest names, never
// a source). After a stop nothing is removed: the pictures of the images
// not reached stay recorded, to be kept or removed by the next run.
void TGalleryRun::UpdateManifest(const TPagesResult& pages) {
  TGalleryManifest now;
  now.Settings = GalleryPictureSettings(s_);
  std::set<std::string> itemFiles;
  for (std::size_t k = 0; k < items_.size(); ++k) {
    const TGalleryItem& item = items_[k];
    const TSourceStamp& stamp = stamps_[static_cast<std::size_t>(itemImage_[k])];
    TManifestPicture p{item.Source, stamp.Size, stamp.Known ? stamp.Time : -1, item.Names, item.Width, item.Height,
                       ModernPictureNames(item.Names, s_), {}, item.Info};
    for (const auto& name : p.Pictures) {
      auto size = item.PictureSizes.find(name);
      p.PictureSizes.push_back(size == item.PictureSizes.end() ? std::pair<int, int>{0, 0} : size->second);
      itemFiles.insert(name);
    }
    itemFiles.insert(item.Names.LinkPage);
    now.Pictures.push_back(std::move(p));
  }
  for (const auto& path : pages.Produced) {
    const std::string name = path.substr(out_.size());
    if (!itemFiles.count(name) && IsRemovableGalleryName(name)) now.Files.push_back(name);
  }
  for (const auto& child : options_.Album.Children) now.Albums.push_back(child.Name);

  if (old_ && result_.Stopped) {
    std::set<std::string> sources;
    for (const auto& p : now.Pictures) sources.insert(p.Source);
    for (const auto& p : old_->Pictures)
      if (!sources.count(p.Source)) now.Pictures.push_back(p);
    std::set<std::string> files(now.Files.begin(), now.Files.end());
    for (const auto& f : old_->Files)
      if (files.insert(f).second) now.Files.push_back(f);
    std::set<std::string> albums(now.Albums.begin(), now.Albums.end());
    for (const auto& a : old_->Albums)
      if (albums.insert(a).second) now.Albums.push_back(a);
  } else if (old_) {
    const std::vector<std::string> kept = ManifestFileNames(now);
    std::set<std::string> keep(kept.begin(), kept.end());
    for (const auto& name : ManifestFileNames(*old_))
      if (!keep.count(name) && !sourcesInFolder_.count(name) && IsFile(out_ + name) &&
          std::remove((out_ + name).c_str()) == 0)
        observer_.LogLine("  Removed: " + out_ + name);
    const std::set<std::string> albums(now.Albums.begin(), now.Albums.end());
    for (const auto& album : old_->Albums)
      if (!albums.count(album)) RemoveAlbumFiles(out_ + album, 0);
  }
  try {
    const std::string text = FormatGalleryManifest(now);
    std::optional<std::string> earlier;
    if (old_) earlier = FormatGalleryManifest(*old_);
    if (earlier != text) WriteFileAtomically(out_ + kGalleryManifest, text);
  } catch (const FileError& e) {
    Fail(e.what());
  }
}

// Moves the made pictures to their names, or copies the source as the plain
// copy (an existing file of that name is kept). Returns "" or the reason.
std::string TGalleryRun::PlaceFiles(int i, const TGalleryNames& names) {
  const TGalleryImageJob& job = jobs_[static_cast<std::size_t>(i)];
  if (s_.PageStyle == TGalleryPageStyle::Modern) return PlaceModernFiles(i, names);
  const std::string thumbnail = out_ + names.Thumbnail;
  // A picture that takes an existing file's place is flushed first (base/flush_rule.h).
  if (int err = RenameFlushed(job.ThumbnailPath, thumbnail); err != 0) return thumbnail + ": " + std::strerror(err);
  std::string error;
  if (s_.SmallerOrg) {
    const std::string smaller = out_ + names.Smaller;
    if (int err = RenameFlushed(job.SmallerPath, smaller); err != 0) error = smaller + ": " + std::strerror(err);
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
    if (int err = RenameFlushed(from[k], out_ + to[k]); err != 0) {
      const std::string error = out_ + to[k] + ": " + std::strerror(err);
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
  incremental_ = s_.PageStyle == TGalleryPageStyle::Modern;
  if (incremental_) old_ = ReadManifest(out_);
  PlanJobs();
  MakeImages();
  result_.Stopped = stop_.load();
  TPagePlan plan{static_cast<int>(items_.size()) + (result_.Stopped ? untried_ : 0), result_.Stopped};
  TPagesResult pages = s_.PageStyle == TGalleryPageStyle::Modern
                           ? WriteModernGallery(s_, items_, plan, out_, options_.Album)
                           : WriteGalleryPages(s_, items_, plan, out_);
  for (const auto& f : pages.Failures) Fail(f);
  if (incremental_ && !pages.FirstPage.empty()) UpdateManifest(pages);
  result_.ProducedGalleryFiles = std::move(pages.Produced);
  result_.FirstPage = pages.FirstPage;
  if (!items_.empty() && s_.PageStyle == TGalleryPageStyle::Modern) {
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
  TDeferredFlush flushes;  // one flush per file system at the end (base/flush_rule.h)
  TDeferFlushesHere defer(&flushes);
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
  if (std::string failure = flushes.SyncAll(); !failure.empty())
    all.Failures.push_back(failure + " (the gallery may not be on the disk)");
  if (s.Launch && !all.Stopped && !all.FirstPage.empty()) {
    OpenDocument(all.FirstPage, opener, prompter);
    all.Launched = true;
  }
  return all;
}

TGalleryResult GenerateGallery(const std::vector<std::string>& inputFiles, const GallerySettings& s,
                               TWorkObserver& observer, std::atomic<bool>& StopRequested, DocumentOpener& opener,
                               Prompter& prompter, const TGalleryOptions& options) {
  TDeferredFlush flushes;  // one flush per file system at the end (base/flush_rule.h)
  TGalleryResult result;
  {
    TDeferFlushesHere defer(&flushes);
    result = TGalleryRun(inputFiles, s, observer, StopRequested, options).Execute();
  }
  if (std::string failure = flushes.SyncAll(); !failure.empty())
    result.Failures.push_back(failure + " (the gallery may not be on the disk)");
  if (s.Launch && !result.Stopped && !result.FirstPage.empty()) {
    OpenDocument(result.FirstPage, opener, prompter);
    result.Launched = true;
  }
  return result;
}

}  // namespace pictaro
