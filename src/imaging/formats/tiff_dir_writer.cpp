/*
 * Builds one TIFF directory in Intel byte order while the file is being written. Add keeps values
 * of up to four bytes inside the entry. It writes longer values to the sink at once, at an even
 * position, and stores their offset in the entry instead. Finish then writes the sorted entries
 * after all those values. Every entry has to be added before Finish, because values added later
 * would not be listed in the directory already written.
 */
#include "imaging/formats/tiff_dir_writer.h"

#include <algorithm>
#include <cstring>

#include "imaging/formats/tiff_ifd.h"

namespace pictaro::tiff {
namespace {

// Low byte first: 0x1234 is written as 34 12.
void PutLe16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(std::uint8_t(v));
  out.push_back(std::uint8_t(v >> 8));
}

void PutLe32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(v >> (8 * i)));
}

}  // namespace

void TDirectoryWriter::PadToEven() {
  if (sink_.Position() % 2 != 0) sink_.Byte(0);
}

void TDirectoryWriter::Add(std::uint16_t tag, std::uint16_t type, std::uint32_t count,
                           const std::vector<std::uint8_t>& bytes) {
  TEntry e{tag, type, count, {0, 0, 0, 0}};
  if (bytes.size() <= 4) {
    // An entry may hold no values at all (count 0, as some cameras write):
    // its value field stays zero, and memcpy never sees the empty vector's
    // null data pointer.
    if (!bytes.empty()) std::memcpy(e.Value, bytes.data(), bytes.size());
  } else {
    // Values start on a word boundary.
    PadToEven();
    // The offset is taken after padding, so out-of-line values always start at an even position.
    auto offset = std::uint32_t(sink_.Position());
    sink_.Write(bytes.data(), bytes.size());
    // The offset is stored low byte first: 0x1A0 becomes A0 01 00 00.
    for (int i = 0; i < 4; ++i) e.Value[i] = std::uint8_t(offset >> (8 * i));
  }
  entries_.push_back(e);
}

void TDirectoryWriter::Shorts(std::uint16_t tag, const std::vector<std::uint16_t>& values) {
  std::vector<std::uint8_t> bytes;
  for (std::uint16_t v : values) PutLe16(bytes, v);
  Add(tag, ftShort, std::uint32_t(values.size()), bytes);
}

void TDirectoryWriter::Long(std::uint16_t tag, std::uint32_t value) {
  std::vector<std::uint8_t> bytes;
  PutLe32(bytes, value);
  Add(tag, ftLong, 1, bytes);
}

void TDirectoryWriter::Rational(std::uint16_t tag, std::uint32_t numerator, std::uint32_t denominator) {
  std::vector<std::uint8_t> bytes;
  PutLe32(bytes, numerator);
  PutLe32(bytes, denominator);
  // Eight bytes never fit in the entry, so a rational always goes out of line.
  Add(tag, ftRational, 1, bytes);
}

void TDirectoryWriter::Ascii(std::uint16_t tag, const std::string& text) {
  std::vector<std::uint8_t> bytes(text.begin(), text.end());
  // The count includes this NUL, so "abc" makes count 4 and stays inline, while "abcd" (count 5)
  // goes out of line.
  bytes.push_back(0);
  Add(tag, ftAscii, std::uint32_t(bytes.size()), bytes);
}

std::uint32_t TDirectoryWriter::Finish() {
  PadToEven();
  auto offset = std::uint32_t(sink_.Position());
  // A stable sort keeps entries that share a tag in the order they were added.
  std::stable_sort(entries_.begin(), entries_.end(), [](const TEntry& a, const TEntry& b) { return a.Tag < b.Tag; });
  sink_.Le16(std::uint16_t(entries_.size()));
  for (const TEntry& e : entries_) {
    sink_.Le16(e.Tag);
    sink_.Le16(e.Type);
    sink_.Le32(e.Count);
    sink_.Write(e.Value, 4);
  }
  // A next-directory offset of 0 tells readers this is the last directory.
  sink_.Le32(0);
  return offset;
}

}  // namespace pictaro::tiff
