#pragma once
// What the window shows of a parallel run while it works: the files the
// workers are converting now and the step each one is at. Fed the run's
// FileStage reports (core/work_observer.h) in the order they were made, on
// one thread.
#include <map>
#include <string>

#include "core/work_observer.h"

namespace pictaro {

class TFilesInWork {
 public:
  void Clear() { files_.clear(); }
  // File `file` reached `stage`; Finished takes it out of work.
  void Stage(int file, TFileStage stage, const std::string& path);
  bool Empty() const { return files_.empty(); }
  // The status label: each file in work, oldest first, with its step, as in
  // "Resizing Image: b.jpg; Loading Image: c.jpg". "" when none is in work.
  std::string Label() const;
  // The file gauge, 0..100: the step of the oldest file in work, at the
  // place a one-job run's gauge has when that step begins; 100 when no file
  // is in work (the last one has just finished).
  int Gauge() const;

 private:
  struct TEntry {
    TFileStage Stage;
    std::string Name;
  };
  std::map<int, TEntry> files_;  // by list index: the first is the oldest
};

}  // namespace pictaro
