/*
 * Maps a store key to an INI file and offers text and number access per record over an in-memory
 * copy of it. Every write goes through Change, which applies it to the copy at once and keeps the
 * closure. Flush replays the kept closures on the file as UpdateSettingsIni reads it, then adopts
 * the written result as the new copy, so reads see unflushed writes but nothing reaches disk
 * without Flush.
 */
#include "core/publish/reg_store.h"

#include "base/ascii.h"
#include "base/file_error.h"
#include "core/platform/folders.h"
#include "core/publish/store_keys.h"
#include "core/publish/store_text_codec.h"
#include "core/settings/ini_update.h"

namespace pictaro {

// Only the last non-empty segment names the file: "Software/App/Ftp/" loses its trailing slash and
// gives "Ftp.ini", handed to SettingsFile.
std::string StoreFileFor(const std::string& storeKey) {
  std::string key = storeKey;
  while (!key.empty() && key.back() == '/') key.pop_back();
  auto slash = key.find_last_of('/');
  return SettingsFile((slash == std::string::npos ? key : key.substr(slash + 1)) + ".ini");
}

namespace {
// The empty section stays empty so it addresses the keys before the first section; any other
// record name is encoded into the section header.
std::string SectionOf(const std::string& name) { return name.empty() ? std::string() : EncodeRecordName(name); }
}  // namespace

TRegStore::TRegStore(const std::string& storeKey) : path_(StoreFileFor(storeKey)), ini_(LoadSettingsIni(path_)) {}

std::string TRegStore::ReadText(const std::string& section, const std::string& name, const std::string& def) const {
  auto v = ini_.Get(SectionOf(section), name);
  return v ? DecodeStoreText(*v) : def;
}

int TRegStore::ReadNumber(const std::string& section, const std::string& name, int def) const {
  auto v = ini_.Get(SectionOf(section), name);
  if (!v) return def;
  // Decimal only: "$10" or "0x10" are not numbers this store writes.
  std::string_view t = Trim(*v);
  if (t.empty()) return def;
  // A sign must be followed by at least one digit: "-" alone gives the default, "-12" reaches
  // ParseIniInteger.
  std::size_t digits = (t.front() == '-' || t.front() == '+') ? 1 : 0;
  if (digits == t.size()) return def;
  for (std::size_t i = digits; i < t.size(); ++i)
    if (t[i] < '0' || t[i] > '9') return def;
  auto n = ParseIniInteger(t);
  return n ? *n : def;
}

bool TRegStore::HasValue(const std::string& section, const std::string& name) const {
  return ini_.Get(SectionOf(section), name).has_value();
}

void TRegStore::Change(std::function<void(IniFile&)> change) {
  change(ini_);
  changes_.push_back(std::move(change));
}

void TRegStore::WriteText(const std::string& section, const std::string& name, const std::string& text) {
  Change([s = SectionOf(section), name, v = EncodeFieldValue(text)](IniFile& ini) { ini.Set(s, name, v); });
}

void TRegStore::WriteNumber(const std::string& section, const std::string& name, int value) {
  WriteText(section, name, std::to_string(value));
}

void TRegStore::ListSections(std::vector<std::string>& list) const {
  list.clear();
  for (const auto& s : ini_.Sections())
    if (!s.empty()) list.push_back(DecodeStoreText(s));
}

bool TRegStore::SectionExists(const std::string& section) const {
  return !section.empty() && ini_.HasSection(EncodeRecordName(section));
}

void TRegStore::EraseSection(const std::string& section) {
  // Nothing is noted for an absent record, so erasing it leaves Flush with nothing to write.
  if (section.empty() || !SectionExists(section)) return;
  Change([s = EncodeRecordName(section)](IniFile& ini) { ini.EraseSection(s); });
}

void TRegStore::Flush() {
  if (changes_.empty()) return;
  std::string error;
  IniFile written;
  bool ok = UpdateSettingsIni(
      path_,
      [this](IniFile& ini) {
        for (const auto& change : changes_) change(ini);
      },
      &error, &written);
  if (!ok) throw FileError(path_, error);
  // The file as written, including records other processes added, becomes the copy, and the noted
  // changes are dropped so a second Flush writes nothing.
  ini_ = std::move(written);
  changes_.clear();
}

}  // namespace pictaro
