#pragma once
// The quality a JPEG file was written with, read back from its quantisation
// tables: known when they are the standard tables scaled for a quality of
// 1..100, as libjpeg and most programs write them.
#include <cstdint>
#include <optional>
#include <span>

namespace pictaro {

// Scans the markers before the first scan. Empty when the file is no JPEG,
// is damaged before its tables, or uses tables of its own (many cameras).
std::optional<int> JpegQualityOfFile(std::span<const std::uint8_t> bytes);

}  // namespace pictaro
