/*
 * Keeps the wizard's step and generating flag, and derives from them the button states and the
 * usable controls. Next only moves from step 1 to 2, StartGeneration jumps to step 3, and Back is
 * refused on step 1 and during a generation. Buttons reads the same two fields.
 */
#include "core/gallery/gallery_wizard_model.h"

#include "core/settings/gallery_settings.h"

namespace pictaro {

bool TGalleryWizardModel::Next() {
  if (step_ != kGalleryStepPages) return false;
  step_ = kGalleryStepOutput;
  return true;
}

bool TGalleryWizardModel::Back() {
  // Once a generation has ended, Back from step 3 returns to step 2.
  if (step_ <= kGalleryStepPages || generating_) return false;
  --step_;
  return true;
}

void TGalleryWizardModel::StartGeneration() {
  step_ = kGalleryStepGenerate;
  generating_ = true;
}

TGalleryWizardButtons TGalleryWizardModel::Buttons() const {
  TGalleryWizardButtons b;
  b.BackEnabled = step_ > kGalleryStepPages && !generating_;
  // Next is offered only on step 1; Finish shows on steps 2 and 3 but works only on 2.
  b.NextVisible = b.NextEnabled = step_ == kGalleryStepPages;
  b.FinishVisible = step_ > kGalleryStepPages;
  b.FinishEnabled = step_ == kGalleryStepOutput;
  b.StopEnabled = generating_;
  return b;
}

TGalleryLinkControls GalleryLinkControls(bool link, bool useSmallerOriginals) {
  // The width control follows its own check, even when linking is off.
  return {.Target = link, .UseSmallerOriginals = link, .OriginalWidth = useSmallerOriginals};
}

TGalleryStyleControls GalleryStyleControls(TGalleryPageStyle pageStyle) {
  const bool modern = pageStyle == TGalleryPageStyle::Modern;
  return {.ClassicOnly = !modern, .PhotoData = modern, .GifFormat = !modern};
}

TGalleryFormat GalleryFormatForStyle(TGalleryPageStyle pageStyle, TGalleryFormat format) {
  // Only Modern with GIF changes: it becomes JPEG.
  return pageStyle == TGalleryPageStyle::Modern && format == TGalleryFormat::Gif ? TGalleryFormat::Jpeg : format;
}

}  // namespace pictaro
