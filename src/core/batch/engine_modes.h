#pragma once
// The image engine's modes for the preset's rules: the one place where the
// settings' enumerations (stored numbers, names for `--set`) meet the
// engine's own, which know nothing of settings files.
#include "core/settings/img_settings.h"
#include "imaging/color_profile.h"
#include "imaging/metadata.h"

namespace pictaro {

// What ApplyColorProfile does under the preset's ColorProfile; a value
// outside the list converts to sRGB, as a missing key does.
TColorProfileMode ColorProfileMode(TColorProfileRule rule);

// What EditPictureMetadata keeps under the preset's KeepMetadata; a value
// outside the list keeps everything, as a missing key does.
TMetadataKeep MetadataKeep(TMetadataRule rule);

}  // namespace pictaro
