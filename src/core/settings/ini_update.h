#pragma once
// Settings files shared by several processes (the window, the command line,
// scripts). Every read-modify-write holds the settings lock of the file's
// folder, reads the file afresh under it, applies only its own changes and
// replaces the file atomically (mode 0600), so concurrent writers never lose
// each other's keys.
//
// A file that cannot be read as settings (binary data, or text with no
// section and lines that are not settings) is copied aside as
// "NAME.damaged-YYYYMMDD-HHMM" before anything is written over it, and a
// warning (settings_warnings.h) names both files. It reads as empty.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/settings/ini_file.h"

namespace pictaro {

// An exclusive lock (flock) on ".pictaro-settings.lock" in the folder of
// `file`, held until destroyed. Blocks while another process or thread holds
// it; a thread that holds it already may take it again. When the lock file
// cannot be made (a read-only folder) nothing is locked: the write that
// follows fails on its own.
class TSettingsLock {
 public:
  explicit TSettingsLock(const std::string& file);
  ~TSettingsLock();
  TSettingsLock(const TSettingsLock&) = delete;
  TSettingsLock& operator=(const TSettingsLock&) = delete;

 private:
  std::string folder_;
  int fd_ = -1;
};

// Why `text` cannot be a settings file ("it holds binary data", ...), or
// nothing when it can.
std::optional<std::string> SettingsFileDamage(std::string_view text);

// Loads a settings file for reading. A missing file is empty; a damaged one
// is copied aside, reported, and reads as empty; an unreadable one is
// reported and reads as empty.
IniFile LoadSettingsIni(const std::string& path);

// Under the folder's settings lock: loads `path` afresh (a damaged file is
// copied aside first and taken as empty), lets `change` edit it and writes
// it atomically with mode 0600. False when the file exists but cannot be
// read, or cannot be written; the reason goes to `error` and the file stays
// as it was. `result` (optional) receives the file as written.
bool UpdateSettingsIni(const std::string& path, const std::function<void(IniFile&)>& change,
                       std::string* error = nullptr, IniFile* result = nullptr);

}  // namespace pictaro
