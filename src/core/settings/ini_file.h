#pragma once
// An INI file held as its lines, so that writing one key changes that key's
// line only: unknown keys, sections, comments and even garbage lines stay as
// they were. Section and key names match ignoring ASCII letter case; the
// first occurrence of a duplicate wins. The empty section name addresses the
// keys before the first section header. A UTF-8 byte-order mark and CRLF line
// ends are understood and kept.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pictaro {

class IniFile {
 public:
  IniFile() = default;
  // Reads `path`; a missing or unreadable file gives an empty document.
  static IniFile Load(const std::string& path);
  static IniFile Parse(std::string_view text);

  std::optional<std::string> Get(std::string_view section, std::string_view key) const;
  void Set(std::string_view section, std::string_view key, std::string_view value);
  void EraseSection(std::string_view section);
  bool HasSection(std::string_view section) const;
  // Names of the sections in file order (first spelling of duplicates).
  std::vector<std::string> Sections() const;
  // Keys of a section in file order, with their values.
  std::vector<std::pair<std::string, std::string>> Entries(std::string_view section) const;

  std::string Serialize() const;
  // Writes the whole file atomically with mode 0600; false when that failed
  // (the file on disk is then unchanged). The reason goes to `error`.
  bool Save(const std::string& path, std::string* error = nullptr) const;

 private:
  struct Line {
    std::string text;     // the line as read (without its line end)
    std::string section;  // for section headers: the name
    std::string key;      // for key lines: the trimmed key
    std::string value;    // for key lines: the trimmed value
    enum Kind { kOther, kSection, kKey } kind = kOther;
  };
  static Line ParseLine(std::string_view text);
  // Index range [begin, end) of the lines of each section occurrence named `section`.
  std::vector<std::pair<std::size_t, std::size_t>> Ranges(std::string_view section) const;

  std::vector<Line> lines_;
  bool bom_ = false;
  bool crlf_ = false;
};

// Parses an INI integer: optional spaces and sign, then decimal digits, or
// "$" / "0x" hexadecimal. Empty when the text is not an integer or does not
// fit in 32 bits.
std::optional<int> ParseIniInteger(std::string_view text);

}  // namespace pictaro
