#pragma once
// The batch run: every source file, in list order, through one preset.
// Reports through a TWorkObserver, asks and tells through a Prompter, and
// polls the stop flag before each file. Runs synchronously on the calling
// thread; the window calls it from a worker thread.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "core/settings/img_settings.h"
#include "imaging/limits.h"
#include "imaging/read_error.h"

namespace pictaro {

class Prompter;
class TWorkObserver;

struct TBatchOptions {
  int Jobs = 1;         // files converted at the same time (output is identical for any value)
  bool DryRun = false;  // report what would happen, touch nothing
  // Bytes of working memory for the pictures converted at the same time; a
  // picture estimated to need more fails. 0: a quarter of the physical memory.
  std::uint64_t MemoryBudget = 0;
  TLimits Limits;  // what a picture may declare (pixels, metadata, expansion)
};

enum class TBatchEnd {
  Completed,
  Cancelled,
  FolderFailed,  // the destination folder could not be created: no file was touched
  Refused,       // the preset cannot run as it is (see TBatchResult::Reason): no file was touched
};

struct TFileOutcome {
  enum Kind { Converted, Copied, Moved, Skipped, Failed, Untouched };
  std::string Source;
  std::string Target;
  Kind What = Untouched;
  std::string Error;  // for Failed: the reason
  TReadError Code = TReadError::None;  // for Failed: what kind of failure (--json "code")
};

struct TBatchResult {
  TBatchEnd End = TBatchEnd::Completed;
  std::vector<std::string> ProducedFiles;  // one target per handled file, in list order
  std::vector<TFileOutcome> Files;         // one per handled file, in list order
  int Errors = 0;
  std::string Reason;  // for FolderFailed and Refused: why nothing was done, one line naming the file or key
};

// Whether the preset asks for any change, removing metadata included (else
// files are only copied or moved).
bool NeedsConversion(const TImgSettings& s);

TBatchResult BatchRun(const TImgSettings& settings, const std::vector<std::string>& sources, TWorkObserver& observer,
                      Prompter& prompter, const std::atomic<bool>& cancelRequested, const TBatchOptions& options = {});

}  // namespace pictaro
