#include "core/batch/batch_plan.h"

#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unordered_map>
#include <unordered_set>

#include "base/file_error.h"
#include "core/batch/naming.h"
#include "core/util/name_checks.h"
#include "imaging/image_component.h"

namespace pictaro {
namespace {

namespace fs = std::filesystem;

struct TFileId {
  dev_t Dev = 0;
  ino_t Ino = 0;
  friend bool operator==(const TFileId&, const TFileId&) = default;
};

struct TFileIdHash {
  std::size_t operator()(const TFileId& id) const {
    return std::hash<unsigned long long>{}(static_cast<unsigned long long>(id.Ino) * 1000003u ^
                                           static_cast<unsigned long long>(id.Dev));
  }
};

// The files of the run that have a given identity: the first one, and
// whether a second one has it too (the same file listed twice).
struct TOwners {
  int First = -1;
  bool Shared = false;
  void Add(int i) {
    if (First == -1) First = i;
    else if (First != i) Shared = true;
  }
  bool OtherThan(int i) const { return First != -1 && (First != i || Shared); }
};

bool StatId(const std::string& path, TFileId* id) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  *id = TFileId{st.st_dev, st.st_ino};
  return true;
}

std::string NormalPath(const std::string& path, const fs::path& cwd) {
  fs::path p(path);
  return (p.is_absolute() ? p : cwd / p).lexically_normal().string();
}

// "photo.jpg" -> "photo (k).jpg".
std::string NumberedCopyName(const std::string& name, int k) {
  auto dot = name.find_last_of('.');
  if (dot == std::string::npos || dot == 0) dot = name.size();
  return name.substr(0, dot) + " (" + std::to_string(k) + ")" + name.substr(dot);
}

}  // namespace

TBatchPlan PlanBatch(const TImgSettings& s, const std::vector<std::string>& sources, const std::tm& today) {
  TBatchPlan plan;
  const std::string outFolder = s.OutFolderSame ? std::string() : WithTrailingSlash(s.OutFolderName);
  TLetterState letters;
  letters.BatchSize = sources.size();
  // "Keep both": a target that exists, or that an earlier file of the run
  // takes, gets the next free number instead (the numbering goes on from
  // there, so the names stay in list order); without numbering, " (2)".
  const bool keepBoth = s.OutOverwrite == TOverwrite::KeepBoth;
  std::unordered_set<std::string> taken;
  auto isFree = [&](const std::string& path) {
    std::error_code existsError;
    return !taken.count(path) && !fs::exists(fs::symlink_status(path, existsError));
  };
  int counter = 1;
  plan.Jobs.reserve(sources.size());
  for (const auto& source : sources) {
    TFileJob job;
    job.Source = source;
    job.Name = ExtractFileName(source);
    job.Folder = ExtractFilePath(source);
    const std::string folder = outFolder.empty() ? job.Folder : outFolder;
    job.Target = folder + MakeOutputNameForFile(source, s, counter, letters, today);
    if (keepBoth && !isFree(job.Target)) {
      if (s.OutRename) {
        // Bounded: a folder cannot hold more names than this.
        for (int tries = 0; tries < 1000000 && !isFree(job.Target); ++tries)
          job.Target = folder + MakeOutputNameForFile(source, s, ++counter, letters, today);
      } else {
        const std::string name = ExtractFileName(job.Target);
        for (int k = 2; k < 1000000 && !isFree(job.Target); ++k) job.Target = folder + NumberedCopyName(name, k);
      }
    }
    ++counter;
    if (keepBoth) taken.insert(job.Target);
    plan.Jobs.push_back(std::move(job));
  }

  // Every source by identity and by path; then each target is looked up.
  std::error_code ec;
  const fs::path cwd = fs::current_path(ec);
  std::unordered_map<TFileId, TOwners, TFileIdHash> byId;
  std::unordered_map<std::string, TOwners> byPath;
  byId.reserve(sources.size());
  byPath.reserve(sources.size());
  const int n = static_cast<int>(plan.Jobs.size());
  for (int i = 0; i < n; ++i) {
    const std::string& source = plan.Jobs[static_cast<std::size_t>(i)].Source;
    TFileId id;
    if (StatId(source, &id)) byId[id].Add(i);
    byPath[NormalPath(source, cwd)].Add(i);
  }
  plan.Clashes.assign(plan.Jobs.size(), std::string());
  for (int i = 0; i < n; ++i) {
    const TFileJob& job = plan.Jobs[static_cast<std::size_t>(i)];
    bool clash = false;
    if (auto it = byPath.find(NormalPath(job.Target, cwd)); it != byPath.end()) clash = it->second.OtherThan(i);
    TFileId id;
    if (!clash && StatId(job.Target, &id))
      if (auto it = byId.find(id); it != byId.end()) clash = it->second.OtherThan(i);
    if (!clash) continue;
    plan.Clashes[static_cast<std::size_t>(i)] =
        job.Source + ": would replace " + ExtractFileName(job.Target) + ", another picture of this batch";
    ++plan.ClashCount;
  }
  return plan;
}

TBatchPlan PlanBatch(const TImgSettings& s, const std::vector<std::string>& sources) {
  return PlanBatch(s, sources, LocalToday());
}

std::string RunRefusal(const TImgSettings& s) {
  if (s.OutRename)
    if (std::string error = NameTemplateError(s.OutFileName); !error.empty()) return error;
  if (s.UseImageWatermark) {
    std::error_code ec;
    if (s.WatermarkImage.empty() || !fs::exists(s.WatermarkImage, ec))
      return "Watermark Image NOT FOUND: " + (s.WatermarkImage.empty() ? std::string("(no file chosen)") : s.WatermarkImage);
    // Read once now, so a picture that cannot be drawn stops the run before
    // the first file rather than leaving every file without its mark.
    TImageComponent picture;
    std::string reason;
    try {
      picture.LoadFromFile(s.WatermarkImage);
      if (picture.Aborting() || picture.Bitmap().Empty())
        reason = picture.LastError().empty() ? "not a picture this program reads" : picture.LastError();
    } catch (const FileError& e) {
      reason = e.Reason();
    }
    if (!reason.empty()) return "Watermark image cannot be read: " + s.WatermarkImage + ": " + reason;
  }
  return {};
}

}  // namespace pictaro
