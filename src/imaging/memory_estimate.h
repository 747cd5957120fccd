#pragma once
// How much memory loading a picture takes, told from its headers alone
// (TImageIO::ProbeFile), so that a run can decide before decoding whether a
// picture fits beside the others in hand.
#include <cstdint>

#include "imaging/format_params.h"

namespace pictaro {

// The bytes the working image of a w x h picture takes, with its alpha plane.
std::uint64_t ImageBytes(std::int64_t width, std::int64_t height);

// The most memory the reader of `probed.FileType` holds while loading the
// picture the record describes: the working image and alpha plane it fills
// and its own buffers (index planes, coefficient buffers, decoded strips).
// Errs on the high side; the mapped file itself is not counted.
std::uint64_t LoadBytes(const TFormatParams& probed);

}  // namespace pictaro
