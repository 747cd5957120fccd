#include "core/batch/copy_or_move.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "base/atomic_file.h"
#include "base/file_checks.h"
#include "base/file_error.h"
#include "base/flush_rule.h"
#include "core/util/name_checks.h"
#include "core/util/same_file.h"
#include "core/work_observer.h"

namespace pictaro {
namespace {

TFileOutcome Copy(const TFileJob& job, TOverwrite overwrite, TWorkObserver& events) {
  TFileOutcome out{job.Source, job.Target, TFileOutcome::Untouched, {}};
  if (PathExists(job.Target) && overwrite != TOverwrite::Replace) return out;
  const std::string line = "Copying " + job.Name + " to " + job.Target;
  try {
    // The old target stays until the copy is complete and renamed over it.
    CopyFileAtomically(job.Source, job.Target);
    events.LogLine(line);
    out.What = TFileOutcome::Copied;
  } catch (const FileError& e) {
    events.LogLine(line + " Failed");
    out.What = TFileOutcome::Failed;
    out.Error = e.what();
    out.Code = TReadError::FileSystem;
  }
  return out;
}

TFileOutcome Move(const TFileJob& job, TOverwrite overwrite, TWorkObserver& events) {
  TFileOutcome out{job.Source, job.Target, TFileOutcome::Untouched, {}};
  const std::string line = "Renaming " + job.Name + " to " + job.Target;
  int err = 0;
  if (SameFile(job.Target, job.Source)) {
    // Moved onto its own name: nothing changes on disk.
    err = std::rename(job.Source.c_str(), job.Target.c_str()) == 0 ? 0 : errno;
  } else if (overwrite == TOverwrite::Replace) {
    // One rename replaces the target; it is never deleted first, so a
    // missing source cannot cost the earlier output.
    // The moved file is flushed before it takes an existing file's place.
    if (!PathExists(job.Source)) err = ENOENT;
    else err = RenameFlushed(job.Source, job.Target);
  } else {
    // Without overwriting, the file moves to its new name only when that
    // name is free.
    err = RenameNoReplace(job.Source, job.Target);
    if (err == EEXIST) return out;
  }
  if (err == 0) {
    events.LogLine(line);
    out.What = TFileOutcome::Moved;
  } else {
    events.LogLine(line + " Failed");
    out.What = TFileOutcome::Failed;
    out.Error = job.Source + ": " + std::strerror(err);
    out.Code = TReadError::FileSystem;
  }
  return out;
}

}  // namespace

TFileOutcome CopyOrMove(const TFileJob& job, TOverwrite overwrite, TWorkObserver& events) {
  // A folder reached under two names (a link) is still the same folder.
  std::string targetFolder = ExtractFilePath(job.Target);
  if (SameFile(targetFolder.empty() ? "." : targetFolder, job.Folder.empty() ? "." : job.Folder))
    return Move(job, overwrite, events);
  if (SameFile(job.Target, job.Source)) return TFileOutcome{job.Source, job.Target, TFileOutcome::Untouched, {}};
  return Copy(job, overwrite, events);
}

}  // namespace pictaro
