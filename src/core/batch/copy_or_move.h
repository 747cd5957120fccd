#pragma once
// The path of a run that changes nothing in the picture: the file is copied
// to another folder, or moved to its new name within its own folder.
#include "core/batch/batch_run.h"
#include "core/batch/convert_one.h"

namespace pictaro {

class TWorkObserver;

// Copies or moves one file by the overwrite rule; logs what it did.
TFileOutcome CopyOrMove(const TFileJob& job, TOverwrite overwrite, TWorkObserver& events);

}  // namespace pictaro
