/*
 * Parses INI text into Line records that keep each line's original text. Serialize then writes
 * untouched lines back byte for byte, and only lines that Set changes or adds are rebuilt as
 * key=value. Ranges finds every occurrence of a section, duplicates included, and Get, Set,
 * Entries, EraseSection and HasSection all search through it. Load falls back to an empty document
 * on a file error, and Save writes the whole file atomically. ParseIniInteger is the integer
 * reader the settings code shares.
 */
#include "core/settings/ini_file.h"

#include <cstdint>
#include <limits>

#include "base/ascii.h"
#include "base/atomic_file.h"
#include "base/file_error.h"

namespace pictaro {
namespace {

// This is the 16 MiB size limit that Load passes to ReadWholeFile.
constexpr std::size_t kMaxIniSize = 16u << 20;  // larger files are not settings files

// Values are single lines: a line break inside a value would split the file.
std::string OneLine(std::string_view value) {
  // CR and LF become spaces, so "a\nb" is stored as "a b".
  std::string out(value);
  for (char& c : out)
    if (c == '\r' || c == '\n') c = ' ';
  return out;
}

}  // namespace

IniFile::Line IniFile::ParseLine(std::string_view text) {
  Line line;
  line.text = std::string(text);
  std::string_view t = Trim(text);
  // Blank and comment lines stay kOther and keep only their text.
  if (t.empty() || t.front() == ';' || t.front() == '#') return line;
  if (t.front() == '[') {
    auto close = t.find(']');
    // A '[' line with no ']' stays kOther, so key lines after it still belong to the section
    // before it.
    if (close != std::string_view::npos) {
      line.kind = Line::kSection;
      // Text after ']' is ignored; "[ Main ] x" names "Main", and "[]" makes a header with an
      // empty name.
      line.section = std::string(Trim(t.substr(1, close - 1)));
    }
    return line;
  }
  auto eq = t.find('=');
  // Only the first '=' splits the line, so "a=b=c" has key "a" and value "b=c"; a line starting
  // with '=' has no key and stays kOther.
  if (eq == std::string_view::npos || eq == 0) return line;
  line.kind = Line::kKey;
  line.key = std::string(Trim(t.substr(0, eq)));
  line.value = std::string(Trim(t.substr(eq + 1)));
  return line;
}

IniFile IniFile::Parse(std::string_view text) {
  IniFile ini;
  if (StartsWith(text, "\xEF\xBB\xBF")) {
    ini.bom_ = true;
    text.remove_prefix(3);
  }
  while (!text.empty()) {
    auto nl = text.find('\n');
    std::string_view raw = text.substr(0, nl);
    if (!raw.empty() && raw.back() == '\r') {
      // One CRLF line is enough for every line to be written back with CRLF.
      ini.crlf_ = true;
      raw.remove_suffix(1);
    }
    ini.lines_.push_back(ParseLine(raw));
    // Text ending in '\n' adds no empty last line: "a=1\n" gives one line, and Serialize restores
    // the line end.
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return ini;
}

IniFile IniFile::Load(const std::string& path) {
  try {
    return Parse(ReadWholeFile(path, kMaxIniSize));
  } catch (const FileError&) {
    // Only FileError is caught; any other exception passes to the caller.
    return IniFile{};  // missing or unreadable: every read gives its default
  }
}

std::vector<std::pair<std::size_t, std::size_t>> IniFile::Ranges(std::string_view section) const {
  std::vector<std::pair<std::size_t, std::size_t>> out;
  if (section.empty()) {
    // The empty name addresses the keys before the first section header.
    std::size_t end = 0;
    while (end < lines_.size() && lines_[end].kind != Line::kSection) ++end;
    out.emplace_back(0, end);
  }
  // Each matching header adds its own range, in file order, so a section written twice yields two
  // ranges; a "[]" header also matches the empty name.
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (lines_[i].kind != Line::kSection || !AsciiIEquals(lines_[i].section, section)) continue;
    std::size_t end = i + 1;
    while (end < lines_.size() && lines_[end].kind != Line::kSection) ++end;
    out.emplace_back(i + 1, end);
    // This jumps the loop to the line before the next header, which the ++i then reaches.
    i = end - 1;
  }
  return out;
}

std::optional<std::string> IniFile::Get(std::string_view section, std::string_view key) const {
  for (auto [b, e] : Ranges(section))
    for (std::size_t i = b; i < e; ++i)
      if (lines_[i].kind == Line::kKey && AsciiIEquals(lines_[i].key, key)) return lines_[i].value;
  return std::nullopt;
}

// Only the first existing occurrence of the key is changed; any later duplicates keep their old
// values.
void IniFile::Set(std::string_view section, std::string_view key, std::string_view value) {
  std::string v = OneLine(value);
  auto ranges = Ranges(section);
  for (auto [b, e] : ranges)
    for (std::size_t i = b; i < e; ++i)
      if (lines_[i].kind == Line::kKey && AsciiIEquals(lines_[i].key, key)) {
        lines_[i].value = v;
        // The rebuilt line keeps the key's spelling from the file but drops the original spacing,
        // so "a = 1" becomes "a=2".
        lines_[i].text = lines_[i].key + "=" + v;
        return;
      }
  Line line;
  line.kind = Line::kKey;
  line.key = std::string(key);
  line.value = v;
  line.text = line.key + "=" + v;
  // For the empty name, ranges always holds the preamble range, so new keys go there, before the
  // first header.
  if (!ranges.empty()) {
    // After the section's last key line, so trailing blank lines stay between sections.
    auto [b, e] = ranges.front();
    std::size_t at = e;
    while (at > b && lines_[at - 1].kind == Line::kOther && Trim(lines_[at - 1].text).empty()) --at;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
    return;
  }
  // When the section is missing, it is appended at the end, with a blank separator line unless the
  // file already ends with one.
  if (!lines_.empty() && !Trim(lines_.back().text).empty()) lines_.push_back(ParseLine(""));
  lines_.push_back(ParseLine("[" + std::string(section) + "]"));
  lines_.push_back(std::move(line));
}

void IniFile::EraseSection(std::string_view section) {
  if (section.empty()) return;  // the preamble is not a section and has no header to erase
  auto ranges = Ranges(section);
  // Ranges are erased from last to first so that earlier indexes stay valid; first - 1 is the
  // header line.
  for (auto it = ranges.rbegin(); it != ranges.rend(); ++it)
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(it->first - 1),
                 lines_.begin() + static_cast<std::ptrdiff_t>(it->second));
}

bool IniFile::HasSection(std::string_view section) const { return !Ranges(section).empty(); }

std::vector<std::string> IniFile::Sections() const {
  std::vector<std::string> out;
  for (const auto& l : lines_) {
    if (l.kind != Line::kSection) continue;
    bool seen = false;
    // The first spelling of a name is kept; the search is quadratic, which suits a small settings
    // file.
    for (const auto& s : out) seen = seen || AsciiIEquals(s, l.section);
    if (!seen) out.push_back(l.section);
  }
  return out;
}

std::vector<std::pair<std::string, std::string>> IniFile::Entries(std::string_view section) const {
  std::vector<std::pair<std::string, std::string>> out;
  for (auto [b, e] : Ranges(section))
    for (std::size_t i = b; i < e; ++i) {
      if (lines_[i].kind != Line::kKey) continue;
      bool seen = false;
      // Later duplicates of a key are skipped, so Entries reports the same value that Get returns.
      for (const auto& kv : out) seen = seen || AsciiIEquals(kv.first, lines_[i].key);
      if (!seen) out.emplace_back(lines_[i].key, lines_[i].value);
    }
  return out;
}

std::string IniFile::Serialize() const {
  std::string out;
  if (bom_) out = "\xEF\xBB\xBF";
  const char* eol = crlf_ ? "\r\n" : "\n";
  for (const auto& l : lines_) {
    out += l.text;
    out += eol;
  }
  return out;
}

bool IniFile::Save(const std::string& path, std::string* error) const {
  try {
    WriteFileAtomically(path, Serialize(), 0600);
    return true;
  } catch (const FileError& e) {
    if (error) *error = e.Reason();
    return false;
  }
}

std::optional<int> ParseIniInteger(std::string_view text) {
  std::string_view t = Trim(text);
  bool negative = false;
  // The sign comes before any hex prefix: "-$10" gives -16.
  if (!t.empty() && (t.front() == '-' || t.front() == '+')) {
    negative = t.front() == '-';
    t.remove_prefix(1);
  }
  int base = 10;
  if (StartsWith(t, "$")) {
    base = 16;
    t.remove_prefix(1);
  } else if (StartsWith(t, "0x") || StartsWith(t, "0X")) {
    base = 16;
    t.remove_prefix(2);
  }
  if (t.empty()) return std::nullopt;
  std::int64_t v = 0;
  for (char c : t) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return std::nullopt;
    v = v * base + d;
    // Stopping above 2^32 keeps the int64 from overflowing on long input, while still letting
    // through the 32-bit hex values that the next step folds.
    if (v > (std::int64_t(1) << 32)) return std::nullopt;
  }
  if (negative) v = -v;
  // "$FFFFFFFF" gives 4294967295 and then -1, and "$80000000" gives INT_MIN. Decimal "4294967295"
  // is not folded, so the range check below rejects it.
  if (base == 16 && !negative && v > std::numeric_limits<int>::max() && v <= 0xFFFFFFFFLL)
    v -= std::int64_t(1) << 32;  // hexadecimal fills all 32 bits, like $FFFFFFFF = -1
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return std::nullopt;
  return static_cast<int>(v);
}

}  // namespace pictaro
