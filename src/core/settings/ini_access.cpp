/*
 * Implements the one-key INI calls on top of IniFile and the locked rewrite in ini_update. Each
 * read loads the whole file anew through LoadSettingsIni and applies one of the IniGet rules, so
 * nothing is cached between calls. Each write hands a small lambda to Rewrite, which applies it to
 * the file as read under the lock and saves it. IniControl binds a file name and forwards to these
 * calls, but its string and bool reads use their own default rules.
 */
#include "core/settings/ini_access.h"

#include "core/settings/ini_update.h"

namespace pictaro {
namespace {

// Under the settings lock, on the file as it is now: another process's
// keys written since this one last read the file stay.
bool Rewrite(const std::string& file, const std::function<void(IniFile&)>& change) {
  // Only the success flag comes back: no error text is asked for, so a failed read, copy-aside or
  // save is just false to the caller.
  return UpdateSettingsIni(file, change);
}

}  // namespace

int IniGetInteger(const IniFile& ini, const std::string& section, const std::string& key, int def) {
  auto v = ini.Get(section, key);
  if (!v) return def;
  // A present value that is not an integer, such as "12x", also gives def; "$10" reads as 16.
  auto n = ParseIniInteger(*v);
  return n ? *n : def;
}

bool IniGetBool(const IniFile& ini, const std::string& section, const std::string& key, bool def) {
  // 3 is the marker for "no usable integer", so a missing key, a non-integer value and a stored 3
  // all give def; "1" is true, while "0", "2" or "-1" are false.
  int v = IniGetInteger(ini, section, key, 3);
  if (v == 3) return def;
  return v == 1;
}

std::string IniGetString(const IniFile& ini, const std::string& section, const std::string& key,
                         const std::string& def) {
  auto v = ini.Get(section, key);
  // An empty value counts as missing here, unlike IniControl::ReadString.
  if (!v || v->empty()) return def;
  return *v;
}

void IniPutInteger(IniFile& ini, const std::string& section, const std::string& key, int value) {
  ini.Set(section, key, std::to_string(value));
}

void IniPutBool(IniFile& ini, const std::string& section, const std::string& key, bool value) {
  ini.Set(section, key, value ? "1" : "0");
}

int IniReadInteger(const std::string& file, const std::string& section, const std::string& key, int def) {
  return IniGetInteger(LoadSettingsIni(file), section, key, def);
}

std::string IniReadString(const std::string& file, const std::string& section, const std::string& key,
                          const std::string& def) {
  return IniGetString(LoadSettingsIni(file), section, key, def);
}

bool IniReadBool(const std::string& file, const std::string& section, const std::string& key, bool def) {
  return IniGetBool(LoadSettingsIni(file), section, key, def);
}

bool IniWriteInteger(const std::string& file, const std::string& section, const std::string& key, int value) {
  // The lambda runs inside Rewrite before it returns, so capturing the arguments by reference is
  // enough.
  return Rewrite(file, [&](IniFile& ini) { IniPutInteger(ini, section, key, value); });
}

bool IniWriteString(const std::string& file, const std::string& section, const std::string& key,
                    const std::string& value) {
  return Rewrite(file, [&](IniFile& ini) { ini.Set(section, key, value); });
}

bool IniWriteBool(const std::string& file, const std::string& section, const std::string& key, bool value) {
  return Rewrite(file, [&](IniFile& ini) { IniPutBool(ini, section, key, value); });
}

bool IniEraseSection(const std::string& file, const std::string& section) {
  return Rewrite(file, [&](IniFile& ini) { ini.EraseSection(section); });
}

bool IniControl::ReadBool(const std::string& section, const std::string& key, bool def) const {
  // The default is passed as 1 or 0 through the integer path, so a stored 3 reads false here,
  // whereas IniGetBool would give def.
  return IniReadInteger(FileName, section, key, def ? 1 : 0) == 1;
}

bool IniControl::WriteBool(const std::string& section, const std::string& key, bool value) const {
  return IniWriteBool(FileName, section, key, value);
}

int IniControl::ReadInteger(const std::string& section, const std::string& key, int def) const {
  return IniReadInteger(FileName, section, key, def);
}

bool IniControl::WriteInteger(const std::string& section, const std::string& key, int value) const {
  return IniWriteInteger(FileName, section, key, value);
}

std::string IniControl::ReadString(const std::string& section, const std::string& key,
                                   const std::string& def) const {
  // Get is used directly, so "key=" returns an empty string rather than def.
  auto v = LoadSettingsIni(FileName).Get(section, key);
  return v ? *v : def;
}

bool IniControl::WriteString(const std::string& section, const std::string& key, const std::string& value) const {
  return IniWriteString(FileName, section, key, value);
}

}  // namespace pictaro
