#include "core/publish/store_text_codec.h"

namespace pictaro {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsBlank(unsigned char c) { return c == ' ' || c == '\t'; }

template <typename NeedsEscape>
std::string Encode(std::string_view text, NeedsEscape needsEscape) {
  std::string out;
  out.reserve(text.size());
  // Blanks at either end would be trimmed by the INI reader.
  std::size_t first = 0, last = text.size();
  while (first < text.size() && IsBlank(static_cast<unsigned char>(text[first]))) ++first;
  while (last > first && IsBlank(static_cast<unsigned char>(text[last - 1]))) --last;
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    bool edgeBlank = IsBlank(c) && (i < first || i >= last);
    if (edgeBlank || c == '%' || c < 0x20 || c == 0x7F || needsEscape(c)) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace

std::string EncodeRecordName(std::string_view name) {
  return Encode(name, [](unsigned char c) {
    return c == '[' || c == ']' || c == '=' || c == ';' || c == '#' || c >= 0x80;
  });
}

std::string EncodeFieldValue(std::string_view value) {
  // Values may start with ";" or "#" safely (only whole comment lines are
  // skipped, and a value line starts with its key), so only edges, "%" and
  // control characters need encoding; UTF-8 text stays readable.
  return Encode(value, [](unsigned char) { return false; });
}

std::string DecodeStoreText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace pictaro
