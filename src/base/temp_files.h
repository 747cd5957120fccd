#pragma once
// The program's own temporary files: their names, the ones in hand, and the
// ones a killed run left behind.
//
// Every temporary name carries the mark of the process that writes it,
// "pictaro-tmp-<pid>-<start>", where <start> is the process's start time in
// clock ticks after boot. A later run removes a file only when its name has
// the mark in one of the two forms below and no process with that pid and
// start time exists, so a file of a live writer, of a new process that got
// the same pid, or of anyone else is never touched:
//   .<name>.pictaro-tmp-<pid>-<start>-XXXXXX   (a file being written)
//   .pictaro-tmp-<pid>-<start>-<rest>          (a result waiting to be renamed)
#include <optional>
#include <string>
#include <sys/types.h>

namespace pictaro {

// This process's mark.
const std::string& TemporaryMark();

struct TTemporaryWriter {
  pid_t Pid = 0;
  unsigned long long Start = 0;
};

// The writer named by a file name (no folder) of one of the two forms; none
// for any other name.
std::optional<TTemporaryWriter> TemporaryWriterOf(const std::string& name);

// Whether the process that wrote a temporary file still runs.
bool WriterAlive(const TTemporaryWriter& writer);

// Removes from `folder` the regular files that are temporary files of
// writers that no longer run. Returns how many were removed.
int RemoveStaleTemporaryFiles(const std::string& folder);

// The temporary files in hand, removed by RemoveTemporaryFilesInHand when
// the program has to end at once. Paths longer than the system's limit, or
// beyond a few hundred at the same time, are not recorded.
void HoldTemporaryFile(const std::string& path);
void ReleaseTemporaryFile(const std::string& path);
// Removes every temporary file in hand. Safe in a signal handler.
void RemoveTemporaryFilesInHand();

}  // namespace pictaro
