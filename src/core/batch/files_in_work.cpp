/*
 * Keeps a map from list index to the step and file name of each file in work. Stage adds, updates
 * or removes an entry, and Label and Gauge read the map in index order.
 */
#include "core/batch/files_in_work.h"

#include "core/util/name_checks.h"

namespace pictaro {
namespace {

// The words of the one-job run's status line for the step.
const char* StepText(TFileStage stage) {
  switch (stage) {
    case TFileStage::Start:
    // Start shows the same words as Load.
    case TFileStage::Load: return "Loading Image";
    case TFileStage::Resize: return "Resizing Image";
    case TFileStage::Colors: return "Changing Color Depth";
    case TFileStage::Watermark: return "Adding Watermark";
    case TFileStage::Save: return "Saving File";
    // Finished is never stored, because Stage erases that entry.
    case TFileStage::Finished: break;
  }
  return "";
}

// Where the one-job run's file gauge stands as the step begins.
int GaugeAt(TFileStage stage) {
  switch (stage) {
    case TFileStage::Start:
    case TFileStage::Load: return 0;
    case TFileStage::Resize: return 10;
    case TFileStage::Colors: return 20;
    case TFileStage::Watermark: return 30;
    case TFileStage::Save: return 90;
    case TFileStage::Finished: break;
  }
  return 100;
}

}  // namespace

void TFilesInWork::Stage(int file, TFileStage stage, const std::string& path) {
  if (stage == TFileStage::Finished) {
    files_.erase(file);
    return;
  }
  // A later step for the same index replaces the earlier entry.
  files_[file] = TEntry{stage, ExtractFileName(path)};
}

std::string TFilesInWork::Label() const {
  std::string label;
  for (const auto& [index, entry] : files_) {
    if (!label.empty()) label += "; ";
    label += StepText(entry.Stage);
    label += ": ";
    label += entry.Name;
  }
  return label;
}

// Files 2 at Resize and 3 at Load give 10, from the lowest index.
int TFilesInWork::Gauge() const { return files_.empty() ? 100 : GaugeAt(files_.begin()->second.Stage); }

}  // namespace pictaro
