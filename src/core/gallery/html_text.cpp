/*
 * Escapes names and text for HTML pages. UrlPathSegment percent-encodes every byte outside a fixed
 * set. HtmlText turns markup characters, control bytes and each UTF-8 sequence into entities or
 * numeric references, using its own decoder. QuoteSafe escapes only double quotes. The functions
 * share no state and each makes one pass over its input.
 */
#include "core/gallery/html_text.h"

#include <cstdint>

namespace pictaro {
namespace {

// Unreserved characters and sub-delimiters plus '@' are kept. ':' and '/' are not kept, so a name
// can neither split into path parts nor be read as a scheme.
bool KeptInSegment(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("-._~!$'()*+,;=@").find(static_cast<char>(c)) != std::string_view::npos;
}

// Decodes one UTF-8 sequence at `i`; returns the code point (U+FFFD for a
// malformed sequence) and advances `i` past it.
std::uint32_t NextCodePoint(std::string_view s, std::size_t& i) {
  const auto c = static_cast<unsigned char>(s[i]);
  // The lead byte gives the count of continuation bytes. C0, C1, F5 to FF and a stray continuation
  // byte give -1. A sequence cut off by the end of the text is also U+FFFD.
  int extra = c >= 0xF0 && c <= 0xF4 ? 3 : c >= 0xE0 && c <= 0xEF ? 2 : c >= 0xC2 && c < 0xE0 ? 1 : -1;
  if (extra < 0 || i + static_cast<std::size_t>(extra) >= s.size()) {
    ++i;
    return 0xFFFD;
  }
  // Keeps the payload bits of the lead byte. For C3 A9 this gives 0x03, then (0x03 << 6) | 0x29 =
  // 0xE9, which HtmlText writes as &#233;.
  std::uint32_t cp = c & (0x3Fu >> extra);
  for (int k = 1; k <= extra; ++k) {
    const auto b = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
    if ((b & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  static constexpr std::uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
  // Overlong forms, values above U+10FFFF and surrogates are rejected. Every failure consumes one
  // byte only, so each following continuation byte becomes its own U+FFFD.
  if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return 0xFFFD;
  }
  i += static_cast<std::size_t>(extra) + 1;
  return cp;
}

}  // namespace

std::string UrlPathSegment(std::string_view name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(name.size());
  for (char ch : name) {
    const auto c = static_cast<unsigned char>(ch);
    if (KeptInSegment(c)) {
      out += ch;
    } else {
      out += '%';
      // Each byte becomes two upper-case hex digits: a space gives %20, and a two-byte UTF-8
      // letter gives two such triples.
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string HtmlText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x80) {
      out += "&#" + std::to_string(NextCodePoint(text, i)) + ";";
      continue;
    }
    ++i;
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default:
        // Other control bytes, newline and tab included, become numeric references such as &#10;.
        if (u < 0x20 || u == 0x7F) out += "&#" + std::to_string(u) + ";";
        else out += c;
    }
  }
  return out;
}

std::string QuoteSafe(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (char c : value) {
    if (c == '"') out += "&quot;";
    else out += c;
  }
  return out;
}

}  // namespace pictaro
