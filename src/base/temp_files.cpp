#include "base/temp_files.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pictaro {
namespace {

constexpr char kMark[] = "pictaro-tmp-";
constexpr std::size_t kMarkLength = sizeof(kMark) - 1;

// Field 22 of /proc/<pid>/stat: the start time in clock ticks after boot.
std::optional<unsigned long long> StartTimeOf(pid_t pid) {
  const std::string path = "/proc/" + std::to_string(pid) + "/stat";
  std::FILE* f = std::fopen(path.c_str(), "re");
  if (!f) return std::nullopt;
  char buf[1024];
  const std::size_t n = std::fread(buf, 1, sizeof buf - 1, f);
  std::fclose(f);
  buf[n] = '\0';
  // The command name in field 2 may hold spaces and parentheses: count from its end.
  const char* p = std::strrchr(buf, ')');
  if (!p) return std::nullopt;
  unsigned long long start = 0;
  if (std::sscanf(p + 1, "%*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %llu",
                  &start) != 1)
    return std::nullopt;
  return start;
}

// Reads "<digits>-<digits>-" at `pos`; the position after it, or npos.
std::size_t ReadWriter(const std::string& s, std::size_t pos, TTemporaryWriter& w) {
  unsigned long long numbers[2] = {0, 0};
  for (auto& number : numbers) {
    const std::size_t begin = pos;
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9' && pos - begin < 19)
      number = number * 10 + unsigned(s[pos++] - '0');
    if (pos == begin || pos >= s.size() || s[pos] != '-') return std::string::npos;
    ++pos;
  }
  if (numbers[0] == 0 || numbers[0] > static_cast<unsigned long long>(INT_MAX)) return std::string::npos;
  w.Pid = static_cast<pid_t>(numbers[0]);
  w.Start = numbers[1];
  return pos;
}

bool IsAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Slots of the files in hand: 0 free, 1 being changed, 2 in hand, 3 taken
// by the emergency removal. Fixed storage, so a signal handler can walk it.
constexpr int kSlots = 512;
struct TSlot {
  std::atomic<int> State{0};
  char Path[PATH_MAX];
};
TSlot g_slots[kSlots];
std::mutex g_slotsMutex;  // between threads holding and releasing; the signal handler takes none

}  // namespace

const std::string& TemporaryMark() {
  static const std::string mark = [] {
    const pid_t pid = ::getpid();
    return std::string(kMark) + std::to_string(pid) + "-" + std::to_string(StartTimeOf(pid).value_or(0));
  }();
  return mark;
}

std::optional<TTemporaryWriter> TemporaryWriterOf(const std::string& name) {
  if (name.size() < 2 || name[0] != '.' || name.find('/') != std::string::npos) return std::nullopt;
  TTemporaryWriter w;
  // A result waiting to be renamed: ".pictaro-tmp-<pid>-<start>-<rest>".
  if (name.compare(1, kMarkLength, kMark) == 0) {
    const std::size_t rest = ReadWriter(name, 1 + kMarkLength, w);
    if (rest != std::string::npos && rest < name.size()) return w;
  }
  // A file being written: ".<name>.pictaro-tmp-<pid>-<start>-XXXXXX".
  const std::size_t at = name.rfind(std::string(".") + kMark);
  if (at == std::string::npos || at < 2) return std::nullopt;
  const std::size_t suffix = ReadWriter(name, at + 1 + kMarkLength, w);
  if (suffix == std::string::npos || name.size() - suffix != 6) return std::nullopt;
  for (std::size_t i = suffix; i < name.size(); ++i)
    if (!IsAlnum(name[i])) return std::nullopt;
  return w;
}

bool WriterAlive(const TTemporaryWriter& writer) {
  if (::kill(writer.Pid, 0) != 0 && errno == ESRCH) return false;
  // A process of that pid runs: the writer only if it started when the
  // writer did (else the pid has been given to a new process since).
  auto start = StartTimeOf(writer.Pid);
  return !start || *start == writer.Start;
}

int RemoveStaleTemporaryFiles(const std::string& folder) {
  const int dirFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return 0;
  DIR* dir = ::fdopendir(dirFd);
  if (!dir) {
    ::close(dirFd);
    return 0;
  }
  int removed = 0;
  while (dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    auto writer = TemporaryWriterOf(name);
    if (!writer || WriterAlive(*writer)) continue;
    struct stat st {};
    if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    if (::unlinkat(dirFd, name.c_str(), 0) == 0) ++removed;
  }
  ::closedir(dir);
  return removed;
}

void HoldTemporaryFile(const std::string& path) {
  if (path.size() >= PATH_MAX) return;
  std::lock_guard lock(g_slotsMutex);
  for (TSlot& slot : g_slots) {
    int expected = 0;
    if (!slot.State.compare_exchange_strong(expected, 1)) continue;
    std::memcpy(slot.Path, path.c_str(), path.size() + 1);
    slot.State.store(2);
    return;
  }
}

void ReleaseTemporaryFile(const std::string& path) {
  std::lock_guard lock(g_slotsMutex);
  for (TSlot& slot : g_slots) {
    if (slot.State.load() != 2 || path != slot.Path) continue;
    int expected = 2;
    // Fails only while the emergency removal has the slot: the program ends.
    if (slot.State.compare_exchange_strong(expected, 1)) slot.State.store(0);
    return;
  }
}

void RemoveTemporaryFilesInHand() {
  for (TSlot& slot : g_slots) {
    int expected = 2;
    if (slot.State.compare_exchange_strong(expected, 3)) ::unlink(slot.Path);
  }
}

}  // namespace pictaro
