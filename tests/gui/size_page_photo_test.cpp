// The size page's "Camera Photos" boxes: ImgAutoRotate and KeepMetadata
// are shown from the preset and stored back into it like the other fields.
#include <QCheckBox>

#include "gui_fixture.h"

namespace pictaro::test {
namespace {

class SizePagePhoto : public GuiTest {};

struct PhotoCase {
  bool Rotate;
  int Keep;  // KeepMetadata
  bool KeepBox;
  bool GpsBox;
};

constexpr PhotoCase kCases[] = {
    {true, 1, true, false},   // the defaults: upright, everything kept
    {false, 0, false, false},  // as stored, every application marker removed
    {true, 2, true, true},    // kept without the GPS position
};

TEST_F(SizePagePhoto, BoxesShowAndStoreThePresetFields) {
  auto files = MakeFiles(Tmp / "album", {"a.jpg"});
  for (std::size_t i = 0; i < std::size(kCases); ++i) {
    const PhotoCase& from = kCases[i];
    const PhotoCase& to = kCases[(i + 1) % std::size(kCases)];
    SCOPED_TRACE(i);
    auto w = MakeWindow();
    AddThroughDialog(*w, Dialogs, files);
    w->Presets.Slot(psCustom).ImgAutoRotate = from.Rotate;
    w->Presets.Slot(psCustom).KeepMetadata = from.Keep;
    Find<QAbstractButton>(*w, "btnCustomNormal")->click();  // the size page, loaded from the preset
    ASSERT_EQ(w->CurrentStep, 2);
    auto* rotate = Find<QCheckBox>(*w, "chkAutoRotate");
    auto* keep = Find<QCheckBox>(*w, "chkKeepMetadata");
    auto* gps = Find<QCheckBox>(*w, "chkRemoveGps");
    ASSERT_TRUE(rotate && keep && gps);
    EXPECT_EQ(rotate->isChecked(), from.Rotate);
    EXPECT_EQ(keep->isChecked(), from.KeepBox);
    EXPECT_EQ(gps->isChecked(), from.GpsBox);
    EXPECT_EQ(gps->isEnabled(), from.KeepBox);  // no GPS choice when nothing is kept

    rotate->setChecked(to.Rotate);
    gps->setChecked(to.GpsBox);
    keep->setChecked(to.KeepBox);
    Find<QAbstractButton>(*w, "btnNext")->click();
    EXPECT_EQ(w->Presets.Slot(psCustom).ImgAutoRotate, to.Rotate);
    EXPECT_EQ(w->Presets.Slot(psCustom).KeepMetadata, to.Keep);
  }
}

TEST_F(SizePagePhoto, RemovingAllPhotoInformationIgnoresTheGpsBox) {
  auto files = MakeFiles(Tmp / "album", {"a.jpg"});
  auto w = MakeWindow();
  AddThroughDialog(*w, Dialogs, files);
  Find<QAbstractButton>(*w, "btnCustomNormal")->click();
  Find<QCheckBox>(*w, "chkRemoveGps")->setChecked(true);
  Find<QCheckBox>(*w, "chkKeepMetadata")->setChecked(false);
  EXPECT_FALSE(Find<QCheckBox>(*w, "chkRemoveGps")->isEnabled());
  Find<QAbstractButton>(*w, "btnNext")->click();
  EXPECT_EQ(w->Presets.Slot(psCustom).KeepMetadata, 0);
}

TEST_F(SizePagePhoto, CaptionsAndFactoryValues) {
  auto files = MakeFiles(Tmp / "album", {"a.jpg"});
  auto w = MakeWindow();
  AddThroughDialog(*w, Dialogs, files);
  Find<QAbstractButton>(*w, "btnCustomNormal")->click();
  EXPECT_EQ(Find<QCheckBox>(*w, "chkAutoRotate")->text(), "Rotate photos upright (camera orientation)");
  EXPECT_EQ(Find<QCheckBox>(*w, "chkKeepMetadata")->text(), "Keep photo information (Exif)");
  EXPECT_EQ(Find<QCheckBox>(*w, "chkRemoveGps")->text(), "Remove GPS position");
  EXPECT_TRUE(Find<QCheckBox>(*w, "chkAutoRotate")->isChecked());
  EXPECT_TRUE(Find<QCheckBox>(*w, "chkKeepMetadata")->isChecked());
  EXPECT_FALSE(Find<QCheckBox>(*w, "chkRemoveGps")->isChecked());
}

}  // namespace
}  // namespace pictaro::test
