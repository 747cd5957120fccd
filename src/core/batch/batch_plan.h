#pragma once
// The plan of a batch run, made before any file is touched: each file's
// target, the files that must not be written because their target is the
// source of another file of the same run, and whether the preset can run at
// all. Planning is linear in the number of files: files are told apart by
// (device, inode) when they exist and by their absolute, normalised path
// otherwise, in hash maps.
#include <ctime>
#include <string>
#include <vector>

#include "core/batch/convert_one.h"
#include "core/settings/img_settings.h"

namespace pictaro {

struct TBatchPlan {
  std::vector<TFileJob> Jobs;
  // Per file: "" or, when its target is the source of another file of the
  // run, why it is not written: "<source>: would replace <name>, another
  // picture of this batch". A file's own source is not such a clash: the
  // overwrite rule decides about it.
  std::vector<std::string> Clashes;
  int ClashCount = 0;
};

TBatchPlan PlanBatch(const TImgSettings& s, const std::vector<std::string>& sources, const std::tm& today);
TBatchPlan PlanBatch(const TImgSettings& s, const std::vector<std::string>& sources);

// Why the preset cannot run at all, known before anything is written: a
// renaming template that names no file inside the output folder, or an image
// watermark that is missing or cannot be read as a picture. "" when it can.
std::string RunRefusal(const TImgSettings& s);

}  // namespace pictaro
