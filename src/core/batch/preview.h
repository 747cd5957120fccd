#pragma once
// What the active preset makes of the first listed image, without saving:
// the conversion steps of a run on one file, the result left in ctx.Work.
#include <string>
#include <vector>

#include "core/batch/convert_one.h"

namespace pictaro {

class TWorkObserver;

// Returns "" on success, else "Could not read <file>: <reason>" (and the
// working image is emptied so no earlier picture is shown in its place).
std::string PreviewFirstImage(const TImgSettings& s, const std::vector<std::string>& files, TConvertContext& ctx,
                              TWorkObserver& log);

}  // namespace pictaro
