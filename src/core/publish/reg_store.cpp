#include "core/publish/reg_store.h"

#include "base/ascii.h"
#include "base/file_error.h"
#include "core/platform/folders.h"
#include "core/publish/store_keys.h"
#include "core/publish/store_text_codec.h"

namespace pictaro {

std::string StoreFileFor(const std::string& storeKey) {
  std::string key = storeKey;
  while (!key.empty() && key.back() == '/') key.pop_back();
  auto slash = key.find_last_of('/');
  return SettingsFile((slash == std::string::npos ? key : key.substr(slash + 1)) + ".ini");
}

namespace {
std::string SectionOf(const std::string& name) { return name.empty() ? std::string() : EncodeRecordName(name); }
}  // namespace

TRegStore::TRegStore(const std::string& storeKey) : path_(StoreFileFor(storeKey)), ini_(IniFile::Load(path_)) {}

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

void TRegStore::WriteText(const std::string& section, const std::string& name, const std::string& text) {
  ini_.Set(SectionOf(section), name, EncodeFieldValue(text));
  dirty_ = true;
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
  if (section.empty() || !SectionExists(section)) return;
  ini_.EraseSection(EncodeRecordName(section));
  dirty_ = true;
}

void TRegStore::Flush() {
  if (!dirty_) return;
  std::string error;
  if (!ini_.Save(path_, &error)) throw FileError(path_, error);
  dirty_ = false;
}

}  // namespace pictaro
