#include "core/batch/batch_run.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>

#include "base/file_checks.h"
#include "base/flush_rule.h"
#include "base/temp_files.h"
#include "core/batch/batch_plan.h"
#include "core/batch/batch_shard.h"
#include "core/batch/convert_one.h"
#include "core/batch/copy_or_move.h"
#include "core/batch/memory_budget.h"
#include "core/batch/speculative_pool.h"
#include "core/prompter.h"
#include "core/util/ensure_folder.h"
#include "core/util/name_checks.h"
#include "core/util/same_file.h"
#include "core/work_observer.h"

namespace pictaro {
namespace {

// The overwrite rule: an existing target is skipped, but replaced with
// Replace and, unless it is the source file itself, with ReplaceUnlessSource.
// (KeepBoth targets were given free names by the plan.)
bool ShouldSkip(const TFileJob& job, TOverwrite overwrite) {
  if (!PathExists(job.Target)) return false;
  if (overwrite == TOverwrite::Replace) return false;
  if (overwrite == TOverwrite::ReplaceUnlessSource) return SameFile(job.Target, job.Source);
  return true;
}

TFileOutcome Skip(const TFileJob& job, TWorkObserver& observer) {
  observer.Status(job.Name + " Exists, skipping.");
  return TFileOutcome{job.Source, job.Target, TFileOutcome::Skipped, {}};
}

TFileOutcome Converted(const TFileJob& job, const TCodecStatus& error) {
  return TFileOutcome{job.Source, job.Target, error.Failed() ? TFileOutcome::Failed : TFileOutcome::Converted,
                      error.Detail, error.Code};
}

// A file whose target is another file's source is never written, whatever
// the overwrite rule: it would destroy a picture of the run.
TFileOutcome Refuse(const TFileJob& job, const std::string& reason, TWorkObserver& observer) {
  observer.LogLine("  Failed: " + reason);
  return TFileOutcome{job.Source, job.Target, TFileOutcome::Failed, reason, TReadError::Refused};
}

// What a parallel run's thread reports of each file: the log lines, in list
// order as a one-job run writes them. The status label and the file gauge
// follow the files in work instead, through the workers' FileStage calls.
class TLogOnly final : public TWorkObserver {
 public:
  explicit TLogOnly(TWorkObserver& inner) : inner_(inner) {}
  void StepName(const std::string& text) override { inner_.StepName(text); }
  void Status(const std::string& line) override { inner_.LogLine(line); }
  void LogLine(const std::string& line) override { inner_.LogLine(line); }
  void ClearLog() override { inner_.ClearLog(); }
  void OverallGauge(int position, int maximum) override { inner_.OverallGauge(position, maximum); }
  void FileStage(int file, TFileStage stage, const std::string& path) override { inner_.FileStage(file, stage, path); }
  void EventTime(std::chrono::steady_clock::time_point when) override { inner_.EventTime(when); }

 private:
  TWorkObserver& inner_;
};

// Temporary files that killed runs left in the folders this run writes to.
void RemoveStaleTemporaries(const std::vector<TFileJob>& jobs) {
  std::set<std::string> folders;
  for (const auto& job : jobs) folders.insert(ExtractFilePath(job.Target));
  for (const auto& folder : folders) RemoveStaleTemporaryFiles(folder);
}

class TRun {
 public:
  TRun(const TImgSettings& s, const std::vector<std::string>& sources, TWorkObserver& observer,
       const std::atomic<bool>& cancel, const TBatchOptions& options, const TBatchShard& shard)
      : s_(s),
        plan_(PlanBatch(s, sources)),
        observer_(observer),
        cancel_(cancel),
        options_(options),
        shard_(shard),
        memoryBudget_(options.MemoryBudget > 0 ? options.MemoryBudget : DefaultMemoryBudget()) {}

  TBatchResult Execute();

 private:
  TFileOutcome HandleFile(int i);
  TFileOutcome ConvertInPlace(const TFileJob& job, TWorkObserver& events);
  TConvertContext& Context();
  TFileOutcome CommitAhead(int i);
  TFileOutcome DryRun(const TFileJob& job, const std::string& clash);

  const TImgSettings& s_;
  TBatchPlan plan_;
  const std::vector<TFileJob>& jobs_ = plan_.Jobs;
  TWorkObserver& observer_;
  TLogOnly logOnly_{observer_};
  const std::atomic<bool>& cancel_;
  const TBatchOptions& options_;
  const TBatchShard shard_;
  const std::uint64_t memoryBudget_;
  const bool convert_ = NeedsConversion(s_);
  std::unique_ptr<TConvertContext> ctx_;
  std::unique_ptr<TSpeculativePool> pool_;
};

TBatchResult TRun::Execute() {
  TBatchResult result;
  const int n = static_cast<int>(jobs_.size());
  if (!options_.DryRun) RemoveStaleTemporaries(jobs_);
  observer_.OverallGauge(0, n);
  observer_.FileGauge(0);
  observer_.ClearLog();
  if (convert_ && options_.Jobs > 1 && n > 1 && !options_.DryRun) {
    std::vector<bool> ahead(jobs_.size());
    // No file of the run writes over another one's source (such files are
    // refused), so every file may be read as soon as a worker is free.
    for (std::size_t i = 0; i < jobs_.size(); ++i)
      ahead[i] = shard_.Mine(i) && plan_.Clashes[i].empty() && !ShouldSkip(jobs_[i], s_.OutOverwrite);
    pool_ = std::make_unique<TSpeculativePool>(s_, jobs_, std::move(ahead), options_.Jobs, memoryBudget_, cancel_,
                                               observer_, options_.Limits);
  }
  for (int i = 0; i < n; ++i) {
    if (!shard_.Mine(static_cast<std::size_t>(i))) {
      if (pool_) pool_->Committed(i);
      continue;
    }
    if (cancel_.load()) {
      result.End = TBatchEnd::Cancelled;
      break;
    }
    observer_.StepName("Processing Files - " + std::to_string(i + 1) + " of " + std::to_string(n));
    TFileOutcome outcome = HandleFile(i);
    if (pool_) pool_->Committed(i);
    if (outcome.What == TFileOutcome::Failed) ++result.Errors;
    // A failed file's target is listed only when a file of that name exists,
    // so an upload never sends a file this run did not make or find.
    if (outcome.What != TFileOutcome::Failed || PathExists(outcome.Target))
      result.ProducedFiles.push_back(outcome.Target);
    result.Files.push_back(std::move(outcome));
    if (!pool_) observer_.FileGauge(100);
    observer_.OverallGauge(i + 1, n);
  }
  pool_.reset();
  return result;
}

TFileOutcome TRun::HandleFile(int i) {
  const TFileJob& job = jobs_[static_cast<std::size_t>(i)];
  const std::string& clash = plan_.Clashes[static_cast<std::size_t>(i)];
  if (options_.DryRun) return DryRun(job, clash);
  TWorkObserver& events = pool_ ? static_cast<TWorkObserver&>(logOnly_) : observer_;
  if (!clash.empty()) return Refuse(job, clash, events);
  if (!convert_) return CopyOrMove(job, s_.OutOverwrite, events);
  if (pool_) return CommitAhead(i);
  return ConvertInPlace(job, events);
}

TFileOutcome TRun::ConvertInPlace(const TFileJob& job, TWorkObserver& events) {
  if (ShouldSkip(job, s_.OutOverwrite)) return Skip(job, events);
  return Converted(job, ConvertOne(job, s_, Context(), events, job.Target));
}

TConvertContext& TRun::Context() {
  if (!ctx_) {
    ctx_ = std::make_unique<TConvertContext>();
    ctx_->MemoryBudget = memoryBudget_;
    ctx_->SetLimits(options_.Limits);
  }
  return *ctx_;
}

TFileOutcome TRun::CommitAhead(int i) {
  const TFileJob& job = jobs_[static_cast<std::size_t>(i)];
  TSpeculativePool::TResult& r = pool_->Wait(i);
  // The decision is made now, against the files the earlier ones left.
  if (ShouldSkip(job, s_.OutOverwrite)) return Skip(job, logOnly_);
  if (!r.Ran) {
    // Decided a skip earlier, but the target has gone since: converted
    // here, its steps reported as a worker's would be.
    observer_.FileStage(i, TFileStage::Start, job.Source);
    Context().OnStage = [this, i, &job](TFileStage stage) {
      observer_.FileStage(i, stage, stage == TFileStage::Save ? job.Target : job.Source);
    };
    TFileOutcome outcome = ConvertInPlace(job, logOnly_);
    Context().OnStage = nullptr;
    observer_.FileStage(i, TFileStage::Finished, job.Source);
    return outcome;
  }
  r.Events.ReplayTo(logOnly_);
  TCodecStatus error = r.Error;
  // Over an existing file the result is flushed first (base/flush_rule.h).
  if (int err = error.Failed() ? 0 : RenameFlushed(r.TempPath, job.Target); err != 0) {
    error = {TReadError::FileSystem, job.Target + ": " + std::strerror(err)};
    logOnly_.LogLine("  Failed: " + error.Detail);
  }
  if (!error.Failed()) r.TempPath.clear();
  return Converted(job, error);
}

TFileOutcome TRun::DryRun(const TFileJob& job, const std::string& clash) {
  std::string what;
  if (!clash.empty()) what = "fail, would replace another picture of this batch";
  else if (convert_) what = ShouldSkip(job, s_.OutOverwrite) ? "skip, exists" : "convert";
  else if (SameFile(ExtractFilePath(job.Target), job.Folder.empty() ? "." : job.Folder)) what = "rename";
  else what = PathExists(job.Target) && s_.OutOverwrite != TOverwrite::Replace ? "leave, exists" : "copy";
  observer_.LogLine(job.Source + " -> " + job.Target + ": " + what);
  if (!clash.empty()) return TFileOutcome{job.Source, job.Target, TFileOutcome::Failed, clash, TReadError::Refused};
  return TFileOutcome{job.Source, job.Target, TFileOutcome::Untouched, {}};
}

void ReportEnd(const TBatchResult& result, int count, TWorkObserver& observer, Prompter& prompter) {
  if (result.End == TBatchEnd::Cancelled) {
    observer.StatusLabel("Processing Canceled!");
    observer.StepName("Processing Files - Did not Finish");
    observer.LogLine("Processing Canceled!");
    return;
  }
  const std::string label = result.Errors == 0   ? std::string("Finished!")
                            : result.Errors == 1 ? std::string("Finished with 1 error")
                                                 : "Finished with " + std::to_string(result.Errors) + " errors";
  observer.StatusLabel(label);
  observer.StepName("Processing Files - Finished");
  observer.OverallGauge(count, count);
  if (result.Errors == 0)
    prompter.ShowMessage("Completed", "Image Processing Complete!", PromptIcon::Information);
  else
    prompter.ShowMessage("Completed",
                         "Image Processing Complete!\r\n\r\n" + std::to_string(result.Errors) +
                             " file(s) could not be processed; the log names each one and the reason.",
                         PromptIcon::Warning);
  observer.LogLine(label);
}

}  // namespace

bool NeedsConversion(const TImgSettings& s) {
  // Removing metadata (all of it, or the position) needs the file written
  // again: a copy would carry it along.
  return s.ImgFormat != TImgFormat::Same || s.ImgResize != TImgResize::None || s.ImgColors != TColorDepth::Same ||
         s.UseTextWatermark || s.UseImageWatermark || s.KeepMetadata != TMetadataRule::Keep;
}

TBatchResult BatchRun(const TImgSettings& settings, const std::vector<std::string>& sources, TWorkObserver& observer,
                      Prompter& prompter, const std::atomic<bool>& cancelRequested, const TBatchOptions& options) {
  return BatchRun(settings, sources, observer, prompter, cancelRequested, options, TBatchShard{});
}

TBatchResult BatchRun(const TImgSettings& settings, const std::vector<std::string>& sources, TWorkObserver& observer,
                      Prompter& prompter, const std::atomic<bool>& cancelRequested, const TBatchOptions& options,
                      const TBatchShard& shard) {
  if (std::string refusal = RunRefusal(settings); !refusal.empty()) {
    TBatchResult refused;
    refused.End = TBatchEnd::Refused;
    refused.Reason = std::move(refusal);
    return refused;
  }
  std::string failedFolderReason;
  if (!settings.OutFolderSame && !options.DryRun &&
      !EnsureFolder(settings.OutFolderName, false, &prompter, &failedFolderReason)) {
    TBatchResult failed;
    failed.End = TBatchEnd::FolderFailed;
    failed.Reason = settings.OutFolderName + ": " + failedFolderReason;
    return failed;
  }
  // New outputs reach the disk together, with one flush per file system,
  // before the run reports its end (base/flush_rule.h).
  TDeferredFlush flushes;
  TBatchResult result;
  {
    TDeferFlushesHere defer(&flushes);
    TRun run(settings, sources, observer, cancelRequested, options, shard);
    result = run.Execute();
  }
  if (std::string failure = flushes.SyncAll(); !failure.empty()) {
    ++result.Errors;
    observer.LogLine("  Failed: " + failure + " (the outputs may not be on the disk)");
  }
  ReportEnd(result, static_cast<int>(sources.size()), observer, prompter);
  return result;
}

}  // namespace pictaro
