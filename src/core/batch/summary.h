#pragma once
// The plain-text descriptions of a preset: the short hint of a preset button
// and the full text of the confirmation page. Line breaks are "\r\n".
#include <ctime>
#include <string>
#include <vector>

#include "core/settings/img_settings.h"

namespace pictaro {

// ".bmp" .. ".tif", ".*" for "Same as Original": the item text before its
// first space, after its first "*".
std::string ExampleExtension(TImgFormat format);
std::string PresetSummary(const TImgSettings& s);
std::string ConfirmationSummary(const TImgSettings& s, int fileCount, const std::tm& today);
std::string ConfirmationSummary(const TImgSettings& s, int fileCount);
// The summary for these files, warning before the closing line about what
// the run will refuse: files whose target is another file's source, and a
// preset that cannot run at all (RunRefusal).
std::string ConfirmationSummary(const TImgSettings& s, const std::vector<std::string>& sources, const std::tm& today);
std::string ConfirmationSummary(const TImgSettings& s, const std::vector<std::string>& sources);

}  // namespace pictaro
