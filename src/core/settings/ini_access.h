#pragma once
// One-key INI access: each call reads the file anew and each write rewrites
// it atomically under the settings lock (ini_update.h). Reads never fail; a
// missing or damaged file gives the defaults.
#include <string>

#include "core/settings/ini_file.h"

namespace pictaro {

// The read rules, shared by the one-key functions and by code that reads
// many keys from one loaded file.
int IniGetInteger(const IniFile& ini, const std::string& section, const std::string& key, int def);
// An integer read whose missing-value default is 3: 3 gives `def`, 1 true, anything else false.
bool IniGetBool(const IniFile& ini, const std::string& section, const std::string& key, bool def);
// A missing key and an empty value both give `def`.
std::string IniGetString(const IniFile& ini, const std::string& section, const std::string& key,
                         const std::string& def);
void IniPutInteger(IniFile& ini, const std::string& section, const std::string& key, int value);
void IniPutBool(IniFile& ini, const std::string& section, const std::string& key, bool value);

int IniReadInteger(const std::string& file, const std::string& section, const std::string& key, int def);
std::string IniReadString(const std::string& file, const std::string& section, const std::string& key,
                          const std::string& def);
bool IniReadBool(const std::string& file, const std::string& section, const std::string& key, bool def);
bool IniWriteInteger(const std::string& file, const std::string& section, const std::string& key, int value);
bool IniWriteString(const std::string& file, const std::string& section, const std::string& key,
                    const std::string& value);
bool IniWriteBool(const std::string& file, const std::string& section, const std::string& key, bool value);
bool IniEraseSection(const std::string& file, const std::string& section);

// The settings component bound to one file. Its string read gives the
// default only for a missing key (an empty value reads as empty), and its
// bool read takes the default as 1 or 0 and is true only for 1.
class IniControl {
 public:
  std::string FileName;

  bool ReadBool(const std::string& section, const std::string& key, bool def) const;
  bool WriteBool(const std::string& section, const std::string& key, bool value) const;
  int ReadInteger(const std::string& section, const std::string& key, int def) const;
  bool WriteInteger(const std::string& section, const std::string& key, int value) const;
  std::string ReadString(const std::string& section, const std::string& key, const std::string& def) const;
  bool WriteString(const std::string& section, const std::string& key, const std::string& value) const;
};

}  // namespace pictaro
