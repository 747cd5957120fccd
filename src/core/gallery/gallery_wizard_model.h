#pragma once
// The gallery wizard as plain state: the step on show, whether a generation
// is in work, what the bottom row and "Stop" offer, and which controls of
// the page settings are usable for the links and the page style chosen.
//
// The window tells the model what the user did and when a generation starts
// and ends, and shows what the model says; the check of the output folder
// and the generation itself stay with the window.

#include "core/settings/gallery_settings.h"

namespace pictaro {

// The gallery wizard's steps, numbered as the window shows them.
constexpr int kGalleryStepPages = 1;     // page and image settings
constexpr int kGalleryStepOutput = 2;    // output folder and page properties
constexpr int kGalleryStepGenerate = 3;  // the generation and its result

// The bottom row and "Stop" of the generation step.
struct TGalleryWizardButtons {
  bool BackEnabled = false;
  bool NextVisible = true, NextEnabled = true;
  bool FinishVisible = false, FinishEnabled = false;
  bool StopEnabled = false;

  friend bool operator==(const TGalleryWizardButtons&, const TGalleryWizardButtons&) = default;
};

class TGalleryWizardModel {
 public:
  int Step() const { return step_; }
  bool Generating() const { return generating_; }

  // "Next ->": from the first step to the second; false (and no move) elsewhere.
  bool Next();
  // "<- Back": one step back; not from the first step nor while a
  // generation is in work.
  bool Back();
  // "Finish" is taken on the second step only (the window checks the
  // output folder before it calls StartGeneration).
  bool CanFinish() const { return step_ == kGalleryStepOutput; }
  // Moves to the generation step with a generation in work.
  void StartGeneration();
  // The generation has ended, completed or stopped.
  void GenerationEnded() { generating_ = false; }

  TGalleryWizardButtons Buttons() const;

 private:
  int step_ = kGalleryStepPages;
  bool generating_ = false;
};

// The link controls: the target and "use smaller originals" go with "link
// to the originals", the width of the smaller originals with its own check.
struct TGalleryLinkControls {
  bool Target = false;
  bool UseSmallerOriginals = false;
  bool OriginalWidth = false;

  friend bool operator==(const TGalleryLinkControls&, const TGalleryLinkControls&) = default;
};
TGalleryLinkControls GalleryLinkControls(bool link, bool useSmallerOriginals);

// The controls of a page style: the table, alignment, colour, font and
// link-style ones only shape Classic pages, GIF pictures likewise; the
// photo data line only Modern ones.
struct TGalleryStyleControls {
  bool ClassicOnly = true;
  bool PhotoData = false;
  bool GifFormat = true;

  friend bool operator==(const TGalleryStyleControls&, const TGalleryStyleControls&) = default;
};
TGalleryStyleControls GalleryStyleControls(TGalleryPageStyle pageStyle);

// The picture format shown for a page style: a GIF chosen for Modern pages
// becomes JPEG, any other choice stays.
TGalleryFormat GalleryFormatForStyle(TGalleryPageStyle pageStyle, TGalleryFormat format);

}  // namespace pictaro
