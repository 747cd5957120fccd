/*
 * Finds the 'desc' entry in an ICC profile's tag table and turns its text into UTF-8, checking
 * every read against the buffer size. The profile header takes 128 bytes, followed by a big-endian
 * tag count and 12-byte entries (signature, offset, size) from byte 132. A version 2 description
 * is read as ASCII and a version 4 one as the UTF-16BE text of its first record. Both are cut to a
 * bounded length and trimmed.
 */
#include "imaging/icc_description.h"

namespace pictaro {
namespace {

// Big-endian read; callers make sure at + 3 lies inside `d`.
std::uint32_t Be32(std::span<const std::uint8_t> d, std::size_t at) {
  return (std::uint32_t{d[at]} << 24) | (std::uint32_t{d[at + 1]} << 16) | (std::uint32_t{d[at + 2]} << 8) |
         std::uint32_t{d[at + 3]};
}

// Encodes one code point; for example 0xFFFD gives EF BF BD.
void AppendUtf8(std::string& out, std::uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The loops compare this with out.size(), a count of UTF-8 bytes, before each append, so a result
// can pass it by up to three bytes.
constexpr std::size_t kMaxText = 1024;  // characters kept of a description

}  // namespace

std::optional<std::string> IccDescription(std::span<const std::uint8_t> icc) {
  // 132 bytes is the 128-byte header plus the 4-byte tag count.
  if (icc.size() < 132) return std::nullopt;
  const std::uint64_t count = Be32(icc, 128);
  // A huge count costs only the entries that fit in the buffer, and 64-bit arithmetic keeps 132 +
  // 12 * i from wrapping.
  for (std::uint64_t i = 0; i < count && 132 + 12 * i + 12 <= icc.size(); ++i) {
    const std::size_t entry = static_cast<std::size_t>(132 + 12 * i);
    if (Be32(icc, entry) != 0x64657363) continue;  // 'desc'
    const std::uint64_t offset = Be32(icc, entry + 4), size = Be32(icc, entry + 8);
    // Both fields are below 2^32, so their 64-bit sum cannot wrap: offset 0xFFFFFFF0 with size
    // 0x20 gives 0x100000010, which fails. Fewer than 12 bytes cannot hold the type, the reserved
    // word and the count.
    if (offset + size > icc.size() || size < 12) return std::nullopt;
    auto tag = icc.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(size));
    std::string out;
    const std::uint32_t type = Be32(tag, 0);
    // Bytes of 0x80 and above become U+FFFD; reading stops at a NUL, after n bytes or at the end
    // of the tag.
    if (type == 0x64657363) {  // 'desc': uint32 ASCII count, then the text with its NUL
      std::uint64_t n = Be32(tag, 8);
      for (std::uint64_t k = 0; k < n && 12 + k < tag.size() && out.size() < kMaxText; ++k) {
        std::uint8_t c = tag[static_cast<std::size_t>(12 + k)];
        if (c == 0) break;
        AppendUtf8(out, c < 0x80 ? c : 0xFFFD);
      }
    } else if (type == 0x6D6C7563) {  // 'mluc': records of (language, country, length, offset)
      // The first record starts at 16, so 28 bytes are needed; the record count must be non-zero
      // and the record size at least 12.
      if (tag.size() < 28 || Be32(tag, 8) == 0 || Be32(tag, 12) < 12) return std::nullopt;
      const std::uint64_t length = Be32(tag, 20), start = Be32(tag, 24);
      if (start + length > tag.size()) return std::nullopt;
      // Text is read in 16-bit units; an odd trailing byte is ignored.
      for (std::uint64_t k = 0; k + 1 < length && out.size() < kMaxText; k += 2) {
        std::uint32_t c = (std::uint32_t{tag[static_cast<std::size_t>(start + k)]} << 8) |
                          tag[static_cast<std::size_t>(start + k + 1)];
        // A high surrogate joins a following low one: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
        // 0x1F600. Before a unit that is not a low surrogate it becomes U+FFFD, and that next unit
        // is read on its own.
        if (c >= 0xD800 && c <= 0xDBFF && k + 3 < length) {
          std::uint32_t lo = (std::uint32_t{tag[static_cast<std::size_t>(start + k + 2)]} << 8) |
                             tag[static_cast<std::size_t>(start + k + 3)];
          if (lo >= 0xDC00 && lo <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
            k += 2;
          } else {
            c = 0xFFFD;
          }
        } else if (c >= 0xD800 && c <= 0xDFFF) {
          c = 0xFFFD;
        }
        if (c == 0) break;
        AppendUtf8(out, c);
      }
    } else {
      return std::nullopt;
    }
    while (!out.empty() && (out.back() == ' ' || out.back() == '\n')) out.pop_back();
    if (out.empty()) return std::nullopt;
    return out;
  }
  return std::nullopt;
}

}  // namespace pictaro
