// The gallery wizard's model on its own, without a window: where the
// buttons lead, what the bottom row and "Stop" offer on each step and
// during a generation, and the controls a link choice and a page style
// leave usable.
#include <gtest/gtest.h>

#include <string>

#include "core/gallery/gallery_wizard_model.h"
#include "core/settings/gallery_settings.h"

namespace pictaro {
namespace {

TEST(GalleryWizardModelTest, ButtonsWalkTheStepsAndRefuseTheRest) {
  TGalleryWizardModel m;
  EXPECT_EQ(m.Step(), kGalleryStepPages);
  EXPECT_FALSE(m.Back());  // nothing before the first step
  EXPECT_FALSE(m.CanFinish());
  ASSERT_TRUE(m.Next());
  EXPECT_EQ(m.Step(), kGalleryStepOutput);
  EXPECT_FALSE(m.Next());  // Next leads from the first step only
  EXPECT_EQ(m.Step(), kGalleryStepOutput);
  EXPECT_TRUE(m.CanFinish());
  m.StartGeneration();
  EXPECT_EQ(m.Step(), kGalleryStepGenerate);
  EXPECT_FALSE(m.CanFinish());
  EXPECT_FALSE(m.Next());
  EXPECT_FALSE(m.Back()) << "no way back while the generation is in work";
  EXPECT_EQ(m.Step(), kGalleryStepGenerate);
  m.GenerationEnded();
  ASSERT_TRUE(m.Back());
  EXPECT_EQ(m.Step(), kGalleryStepOutput);
  ASSERT_TRUE(m.Back());
  EXPECT_EQ(m.Step(), kGalleryStepPages);
}

TEST(GalleryWizardModelTest, ButtonsShownAndUsablePerStep) {
  struct Case {
    const char* name;
    void (*to)(TGalleryWizardModel&);
    TGalleryWizardButtons want;  // Back, Next shown/usable, Finish shown/usable, Stop
  };
  const Case cases[] = {
      {"pages", [](TGalleryWizardModel&) {}, {false, true, true, false, false, false}},
      {"output", [](TGalleryWizardModel& m) { m.Next(); }, {true, false, false, true, true, false}},
      {"generating",
       [](TGalleryWizardModel& m) {
         m.Next();
         m.StartGeneration();
       },
       {false, false, false, true, false, true}},
      {"generated",
       [](TGalleryWizardModel& m) {
         m.Next();
         m.StartGeneration();
         m.GenerationEnded();
       },
       {true, false, false, true, false, false}},
      {"back from generated",
       [](TGalleryWizardModel& m) {
         m.Next();
         m.StartGeneration();
         m.GenerationEnded();
         m.Back();
       },
       {true, false, false, true, true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TGalleryWizardModel m;
    c.to(m);
    const TGalleryWizardButtons b = m.Buttons();
    EXPECT_EQ(b.BackEnabled, c.want.BackEnabled);
    EXPECT_EQ(b.NextVisible, c.want.NextVisible);
    EXPECT_EQ(b.NextEnabled, c.want.NextEnabled);
    EXPECT_EQ(b.FinishVisible, c.want.FinishVisible);
    EXPECT_EQ(b.FinishEnabled, c.want.FinishEnabled);
    EXPECT_EQ(b.StopEnabled, c.want.StopEnabled);
  }
}

// "Use smaller originals" belongs to the link; the width of the smaller
// originals follows its own check, whatever the link says.
TEST(GalleryWizardModelTest, LinkChecksEnableTheirControls) {
  struct Case {
    bool link, smaller;
    TGalleryLinkControls want;
  };
  for (const Case& c : {Case{true, true, {true, true, true}}, Case{true, false, {true, true, false}},
                        Case{false, true, {false, false, true}}, Case{false, false, {false, false, false}}}) {
    SCOPED_TRACE(std::to_string(c.link) + std::to_string(c.smaller));
    EXPECT_EQ(GalleryLinkControls(c.link, c.smaller), c.want);
  }
}

TEST(GalleryWizardModelTest, PageStyleDecidesControlsAndFormat) {
  EXPECT_EQ(GalleryStyleControls(TGalleryPageStyle::Classic), (TGalleryStyleControls{true, false, true}));
  EXPECT_EQ(GalleryStyleControls(TGalleryPageStyle::Modern), (TGalleryStyleControls{false, true, false}));
  struct Case {
    TGalleryPageStyle style;
    TGalleryFormat format, shown;
  };
  for (const Case& c : {Case{TGalleryPageStyle::Classic, TGalleryFormat::Gif, TGalleryFormat::Gif},
                        Case{TGalleryPageStyle::Classic, TGalleryFormat::Jpeg, TGalleryFormat::Jpeg},
                        Case{TGalleryPageStyle::Classic, TGalleryFormat::Webp, TGalleryFormat::Webp},
                        Case{TGalleryPageStyle::Modern, TGalleryFormat::Gif, TGalleryFormat::Jpeg},
                        Case{TGalleryPageStyle::Modern, TGalleryFormat::Jpeg, TGalleryFormat::Jpeg},
                        Case{TGalleryPageStyle::Modern, TGalleryFormat::Webp, TGalleryFormat::Webp}}) {
    SCOPED_TRACE(std::to_string(StoredNumber(c.style)) + "/" + std::to_string(StoredNumber(c.format)));
    EXPECT_EQ(GalleryFormatForStyle(c.style, c.format), c.shown);
  }
}

}  // namespace
}  // namespace pictaro
