#include "core/settings/ini_update.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/ascii.h"
#include "base/atomic_file.h"
#include "base/file_error.h"
#include "base/path_parts.h"
#include "core/settings/settings_warnings.h"
#include "core/util/ensure_folder.h"

namespace pictaro {
namespace {

constexpr std::size_t kMaxIniSize = 16u << 20;  // larger files are not settings files
constexpr const char* kLockName = ".pictaro-settings.lock";

// How deep each folder's lock is held by this thread: flock locks belong to
// open files, so a second open by the same thread would wait for itself.
std::map<std::string, int>& HeldByThisThread() {
  thread_local std::map<std::string, int> held;
  return held;
}

// Overlong forms and surrogates are not checked: this only tells text from binary.
bool IsValidUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    std::size_t n;
    if (c < 0x80) n = 0;
    else if (c >= 0xC2 && c <= 0xDF) n = 1;
    else if (c >= 0xE0 && c <= 0xEF) n = 2;
    else if (c >= 0xF0 && c <= 0xF4) n = 3;
    else return false;
    if (s.size() - i <= n) return false;
    for (std::size_t k = 1; k <= n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += n + 1;
  }
  return true;
}

bool HasControlCharacter(std::string_view s) {
  for (char ch : s) {
    auto c = static_cast<unsigned char>(ch);
    if ((c < 0x20 && c != '\t') || c == 0x7F) return true;
  }
  return false;
}

struct TRawFile {
  enum TKind { kMissing, kText, kTooLarge, kUnreadable } State = kMissing;
  std::string Text;
  std::string Reason;  // for kUnreadable
};

TRawFile ReadRaw(const std::string& path) {
  TRawFile r;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return r;
    r.State = TRawFile::kUnreadable;
    r.Reason = std::strerror(errno);
    return r;
  }
  if (S_ISDIR(st.st_mode)) {
    r.State = TRawFile::kUnreadable;
    r.Reason = "it is a folder";
    return r;
  }
  if (static_cast<std::uint64_t>(st.st_size) > kMaxIniSize) {
    r.State = TRawFile::kTooLarge;
    return r;
  }
  try {
    r.Text = ReadWholeFile(path, kMaxIniSize);
    r.State = TRawFile::kText;
  } catch (const FileError& e) {
    r.State = TRawFile::kUnreadable;
    r.Reason = e.Reason();
  }
  return r;
}

// Why the file read cannot be settings, or nothing.
std::optional<std::string> DamageOf(const TRawFile& r) {
  if (r.State == TRawFile::kTooLarge) return std::string("it is far too large for a settings file");
  if (r.State != TRawFile::kText) return std::nullopt;
  return SettingsFileDamage(r.Text);
}

bool SameFileContent(const std::string& path, const struct stat& original, const std::string& candidate) {
  struct stat st {};
  if (::stat(candidate.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (st.st_dev == original.st_dev && st.st_ino == original.st_ino) return true;
  if (st.st_size != original.st_size || static_cast<std::uint64_t>(st.st_size) > kMaxIniSize) return false;
  try {
    return ReadWholeFile(candidate, kMaxIniSize) == ReadWholeFile(path, kMaxIniSize);
  } catch (const FileError&) {
    return false;
  }
}

// An earlier copy of the damaged file with the same bytes, if there is one.
std::string EarlierCopy(const std::string& path) {
  struct stat original {};
  if (::stat(path.c_str(), &original) != 0) return {};
  const std::string prefix = NameOf(path) + ".damaged-";
  std::string found;
  if (DIR* d = ::opendir(FolderOf(path).c_str())) {
    while (dirent* e = ::readdir(d)) {
      std::string name = e->d_name;
      if (!StartsWith(name, prefix)) continue;
      std::string candidate = FolderOf(path) + "/" + name;
      if (SameFileContent(path, original, candidate)) {
        found = candidate;
        break;
      }
    }
    ::closedir(d);
  }
  return found;
}

bool CopyBytes(const std::string& from, int toFd, std::string* reason) {
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    *reason = std::strerror(errno);
    return false;
  }
  char buf[65536];
  bool ok = true;
  for (;;) {
    ssize_t n = ::read(in, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n < 0) {
        ok = false;
        *reason = std::strerror(errno);
      }
      break;
    }
    for (ssize_t done = 0; done < n;) {
      ssize_t w = ::write(toFd, buf + done, static_cast<std::size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        *reason = std::strerror(w < 0 ? errno : ENOSPC);
        ::close(in);
        return false;
      }
      done += w;
    }
  }
  ::close(in);
  if (ok && ::fsync(toFd) != 0) {
    ok = false;
    *reason = std::strerror(errno);
  }
  return ok;
}

// Keeps the damaged file's bytes under "NAME.damaged-YYYYMMDD-HHMM" (local
// time; "-2", "-3"... when that name is taken), never replacing an earlier
// copy; an earlier copy of the same bytes is used instead of a new one.
// Returns the copy's path, or empty with the reason.
std::string KeepDamagedCopy(const std::string& path, std::string* reason) {
  if (std::string earlier = EarlierCopy(path); !earlier.empty()) return earlier;
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M", &local);
  const std::string base = path + ".damaged-" + stamp;
  for (int n = 1; n < 1000; ++n) {
    std::string name = n == 1 ? base : base + "-" + std::to_string(n);
    // A second name for the same file keeps its bytes without copying them;
    // where links are not possible (FAT) the bytes are copied.
    if (::link(path.c_str(), name.c_str()) == 0) return name;
    if (errno == EEXIST) continue;
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      *reason = std::strerror(errno);
      return {};
    }
    bool ok = CopyBytes(path, fd, reason);
    if (::close(fd) != 0 && ok) {
      ok = false;
      *reason = std::strerror(errno);
    }
    if (ok) return name;
    ::unlink(name.c_str());
    return {};
  }
  *reason = "too many earlier copies";
  return {};
}

void ReportDamaged(const std::string& path, const std::string& damage, const std::string& copy) {
  ReportSettingsWarning("the settings file " + path + " is damaged (" + damage +
                        "); its settings are not used and a copy of it was kept as " + copy);
}

}  // namespace

TSettingsLock::TSettingsLock(const std::string& file) : folder_(FolderOf(file)) {
  if (HeldByThisThread()[folder_]++ > 0) return;
  const std::string lockFile = folder_ + "/" + kLockName;
  fd_ = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd_ < 0) fd_ = ::open(lockFile.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) return;
  while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
  }
}

TSettingsLock::~TSettingsLock() {
  auto& held = HeldByThisThread();
  if (--held[folder_] == 0) held.erase(folder_);
  if (fd_ >= 0) ::close(fd_);  // closing the only descriptor releases the lock
}

std::optional<std::string> SettingsFileDamage(std::string_view text) {
  if (text.find('\0') != std::string_view::npos) return std::string("it holds binary data");
  if (StartsWith(text, "\xEF\xBB\xBF")) text.remove_prefix(3);
  bool junk = false;
  while (!text.empty()) {
    auto nl = text.find('\n');
    std::string_view line = Trim(text.substr(0, nl));  // also drops a CR line end
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    if (line.front() == '[') {
      auto close = line.find(']');
      std::string_view name = close == std::string_view::npos ? std::string_view() : Trim(line.substr(1, close - 1));
      // One proper section header makes it a settings file: stray lines in
      // it are kept as they are, like comments.
      if (!name.empty() && !HasControlCharacter(name) && IsValidUtf8(name)) return std::nullopt;
      junk = true;
      continue;
    }
    auto eq = line.find('=');
    if (eq == std::string_view::npos || eq == 0 || HasControlCharacter(line) || !IsValidUtf8(line)) junk = true;
  }
  if (junk) return std::string("it is not a settings file");
  return std::nullopt;
}

IniFile LoadSettingsIni(const std::string& path) {
  TRawFile r = ReadRaw(path);
  if (r.State == TRawFile::kMissing) return IniFile{};
  if (r.State == TRawFile::kUnreadable) {
    ReportSettingsWarning("cannot read the settings file " + path + ": " + r.Reason +
                          "; its settings are not used");
    return IniFile{};
  }
  if (!DamageOf(r)) return IniFile::Parse(r.Text);
  // Copied aside under the lock, so that a writer does not replace it meanwhile.
  TSettingsLock lock(path);
  r = ReadRaw(path);
  if (r.State != TRawFile::kText && r.State != TRawFile::kTooLarge) return IniFile{};
  auto damage = DamageOf(r);
  if (!damage) return IniFile::Parse(r.Text);  // another writer has just replaced it
  std::string reason;
  std::string copy = KeepDamagedCopy(path, &reason);
  if (copy.empty())
    ReportSettingsWarning("the settings file " + path + " is damaged (" + *damage +
                          "); its settings are not used, and it could not be copied aside: " + reason);
  else
    ReportDamaged(path, *damage, copy);
  return IniFile{};
}

bool UpdateSettingsIni(const std::string& path, const std::function<void(IniFile&)>& change, std::string* error,
                       IniFile* result) {
  EnsureParentFolder(path);
  TSettingsLock lock(path);
  TRawFile r = ReadRaw(path);
  if (r.State == TRawFile::kUnreadable) {
    if (error) *error = "cannot read it: " + r.Reason;
    return false;
  }
  IniFile ini;
  if (auto damage = DamageOf(r)) {
    std::string reason;
    std::string copy = KeepDamagedCopy(path, &reason);
    if (copy.empty()) {
      if (error) *error = "it is damaged (" + *damage + ") and could not be copied aside: " + reason;
      return false;
    }
    ReportDamaged(path, *damage, copy);
  } else if (r.State == TRawFile::kText) {
    ini = IniFile::Parse(r.Text);
  }
  change(ini);
  if (!ini.Save(path, error)) return false;
  if (result) *result = std::move(ini);
  return true;
}

}  // namespace pictaro
