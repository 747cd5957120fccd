#pragma once
// Records every flush the file writers make (base/flush_rule.h) while it
// lives, and still makes them.
#include <mutex>
#include <string>
#include <vector>

#include "base/flush_rule.h"

namespace pictaro::test {

class FlushRecorder : public TFlushCalls {
 public:
  FlushRecorder() { SetFlushCalls(this); }
  ~FlushRecorder() override { SetFlushCalls(nullptr); }

  int FlushFile(int fd, const std::string& path) override {
    Add("fsync " + path);
    return TFlushCalls::FlushFile(fd, path);
  }
  int SyncFileSystem(int fd, const std::string& folder) override {
    Add("syncfs " + folder);
    return TFlushCalls::SyncFileSystem(fd, folder);
  }

  // "fsync <target>" and "syncfs <folder>", in order.
  std::vector<std::string> Calls() {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  int Count(const std::string& kind) {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const auto& c : calls_) n += c.rfind(kind + " ", 0) == 0;
    return n;
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    calls_.clear();
  }

 private:
  void Add(std::string call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
  }
  std::mutex mutex_;
  std::vector<std::string> calls_;
};

}  // namespace pictaro::test
