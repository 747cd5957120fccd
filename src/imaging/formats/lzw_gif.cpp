#include "imaging/formats/lzw_gif.h"

#include <algorithm>

#include "imaging/formats/lzw_encoder.h"
#include "imaging/formats/lzw_strings.h"

namespace pictaro {
namespace {

constexpr int kMaxWidth = 12;
constexpr int kTableSize = 1 << kMaxWidth;

// Collects the sub-blocks starting at `p` into one run of bytes; `p` ends
// after the zero-length block, or at the end of the file.
std::vector<std::uint8_t> GatherSubBlocks(std::span<const std::uint8_t> file, std::size_t& p) {
  std::vector<std::uint8_t> data;
  while (p < file.size()) {
    const std::size_t n = file[p++];
    if (n == 0) break;
    const std::size_t take = std::min(n, file.size() - p);
    data.insert(data.end(), file.begin() + static_cast<std::ptrdiff_t>(p),
                file.begin() + static_cast<std::ptrdiff_t>(p + take));
    p += take;
  }
  return data;
}

// Decodes the code stream into `out` (total bytes, in stream order).
// Succeeds when every byte was decoded, else says why (Truncated, Corrupt).
//
// The stream starts with the table as a Clear leaves it, whether or not a
// Clear code comes first. Once the table holds 4096 entries, codes go on at
// 12 bits without defining new entries until the encoder sends Clear (the
// deferred clear GIF89a allows).
TCodecStatus DecodeCodes(std::span<const std::uint8_t> data, int minCodeSize, std::uint8_t* out, std::size_t total) {
  const int clear = 1 << minCodeSize;
  const int end = clear + 1;
  TLzwOutput output(out, total);
  TLzwLsbReader reader(data);
  int width = minCodeSize + 1;
  int nextFree = end + 1;
  int top = 1 << width;
  while (!output.Complete()) {
    int code = reader.Read(width);
    if (code < 0) break;
    if (code == clear) {
      width = minCodeSize + 1;
      nextFree = end + 1;
      top = 1 << width;
      output.Restart();
      continue;
    }
    if (code == end) break;
    if (!output.HasPrevious()) {
      // The first code after a (possibly implied) Clear defines no entry; it
      // can only be a root, anything else is taken as index 0.
      output.PutFirst(code >= clear ? 0 : code);
      continue;
    }
    const bool full = nextFree == kTableSize;
    if (code > nextFree || (full && code == nextFree))
      return {TReadError::Corrupt, "corrupt GIF image data: code " + std::to_string(code) + " is not defined yet"};
    output.Put(code, clear, nextFree, !full);
    if (!full && ++nextFree == top && width < kMaxWidth) {
      ++width;
      top <<= 1;
    }
  }
  if (!output.Complete()) return {TReadError::Truncated, "GIF image data ends before the image is complete"};
  return {};
}

// Row order of an interlaced frame: pass by pass, the image row of each
// stored row.
std::vector<int> InterlacedRows(int height) {
  static constexpr int kStart[4] = {0, 4, 2, 1};
  static constexpr int kStep[4] = {8, 8, 4, 2};
  std::vector<int> rows;
  rows.reserve(static_cast<std::size_t>(height));
  for (int pass = 0; pass < 4; ++pass)
    for (int y = kStart[pass]; y < height; y += kStep[pass]) rows.push_back(y);
  return rows;
}

}  // namespace

TCodecStatus LzwDecodeGif(std::span<const std::uint8_t> file, std::size_t& pos, int width, int height, bool interlaced,
                          std::span<std::uint8_t> indices) {
  const std::size_t total = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  if (width < 1 || height < 1 || indices.size() < total) return {TReadError::Corrupt, "invalid GIF frame size"};
  if (pos >= file.size()) return {TReadError::Truncated, "GIF image data is missing"};
  const int minCodeSize = file[pos];
  if (minCodeSize < 2 || minCodeSize > 8)
    return {TReadError::Corrupt, "GIF LZW minimum code size " + std::to_string(minCodeSize) + " is outside 2 to 8"};
  std::size_t p = pos + 1;
  const std::vector<std::uint8_t> data = GatherSubBlocks(file, p);
  if (data.empty()) return {TReadError::NoImage, "GIF image has no image data"};
  TCodecStatus error;
  if (!interlaced) {
    error = DecodeCodes(data, minCodeSize, indices.data(), total);
  } else {
    std::vector<std::uint8_t> stored(total, 0);
    error = DecodeCodes(data, minCodeSize, stored.data(), total);
    const std::vector<int> rows = InterlacedRows(height);
    const auto w = static_cast<std::size_t>(width);
    for (std::size_t i = 0; i < rows.size(); ++i)
      std::copy_n(stored.begin() + static_cast<std::ptrdiff_t>(i * w), w,
                  indices.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(rows[i]) * w));
  }
  if (!error.Failed()) pos = p;
  return error;
}

void LzwEncodeGif(std::span<const std::uint8_t> indices, int width, int height, int bits, bool interlaced,
                  std::vector<std::uint8_t>& out) {
  const int codeSize = std::clamp(bits, 2, 8);
  out.push_back(static_cast<std::uint8_t>(codeSize));
  TLzwEncoder encoder(TLzwVariant::Gif, codeSize + 1, out);
  const auto w = static_cast<std::size_t>(std::max(width, 0));
  const std::size_t total = std::min(indices.size(), w * static_cast<std::size_t>(std::max(height, 0)));
  if (!interlaced) {
    encoder.Add(indices.first(total));
  } else {
    for (int y : InterlacedRows(height)) encoder.Add(indices.subspan(static_cast<std::size_t>(y) * w, w));
  }
  encoder.Finish();
  out.push_back(0);
}

}  // namespace pictaro
