/*
 * Translates the preset's colour-profile and metadata rules into the engine's own modes. Each
 * switch ends after it on a default, so a value outside the list gets ConvertToSrgb or All.
 */
#include "core/batch/engine_modes.h"

namespace pictaro {

TColorProfileMode ColorProfileMode(TColorProfileRule rule) {
  switch (rule) {
    case TColorProfileRule::KeepOriginal: return TColorProfileMode::Keep;
    case TColorProfileRule::Ignore: return TColorProfileMode::Ignore;
    case TColorProfileRule::ConvertToSrgb: break;
  }
  return TColorProfileMode::ConvertToSrgb;
}

TMetadataKeep MetadataKeep(TMetadataRule rule) {
  switch (rule) {
    case TMetadataRule::Strip: return TMetadataKeep::Nothing;
    case TMetadataRule::NoGps: return TMetadataKeep::AllButPosition;
    case TMetadataRule::Keep: break;
  }
  return TMetadataKeep::All;
}

}  // namespace pictaro
