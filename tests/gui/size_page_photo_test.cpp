// The size page's "Camera Photos" boxes: ImgAutoRotate, KeepMetadata and
// ColorProfile are shown from the preset and stored back into it like the
// other fields.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

#include "gui_fixture.h"

namespace pictaro::test {
namespace {

class SizePagePhoto : public GuiTest {};

// One state of the Camera Photos group. Rotate, Keep and Profile are the preset fields, and
// KeepBox and GpsBox are how the two check boxes show Keep: Keep is kept and not removed, NoGps is
// kept and removed, and Strip is not kept, with the GPS box unchecked.
struct PhotoCase {
  bool Rotate;
  TMetadataRule Keep;
  bool KeepBox;
  bool GpsBox;
  TColorProfileRule Profile;
};

constexpr PhotoCase kCases[] = {
    {true, TMetadataRule::Keep, true, false, TColorProfileRule::ConvertToSrgb},   // the defaults: upright, everything kept, converted to sRGB
    {false, TMetadataRule::Strip, false, false, TColorProfileRule::KeepOriginal},  // as stored, every application marker removed, profile kept
    {true, TMetadataRule::NoGps, true, true, TColorProfileRule::Ignore},          // kept without the GPS position, profiles ignored
};

TEST_F(SizePagePhoto, BoxesShowAndStoreThePresetFields) {
  auto files = MakeFiles(Tmp / "album", {"a.jpg"});
  for (std::size_t i = 0; i < std::size(kCases); ++i) {
    const PhotoCase& from = kCases[i];
    // Each case writes the next row, wrapping from the last row to the first. Every row is read
    // once and written once, and every write changes all three fields: row 0 to row 1 turns
    // rotation off, Keep into Strip and ConvertToSrgb into KeepOriginal.
    const PhotoCase& to = kCases[(i + 1) % std::size(kCases)];
    SCOPED_TRACE(i);
    auto w = MakeWindow();
    AddThroughDialog(*w, Dialogs, files);
    w->Model().Presets().Slot(TProfileSlot::Custom).ImgAutoRotate = from.Rotate;
    w->Model().Presets().Slot(TProfileSlot::Custom).KeepMetadata = from.Keep;
    w->Model().Presets().Slot(TProfileSlot::Custom).ColorProfile = from.Profile;
    Find<QAbstractButton>(*w, "btnCustomNormal")->click();  // the size page, loaded from the preset
    ASSERT_EQ(w->Model().Step(), 2);
    auto* rotate = Find<QCheckBox>(*w, "chkAutoRotate");
    auto* keep = Find<QCheckBox>(*w, "chkKeepMetadata");
    auto* gps = Find<QCheckBox>(*w, "chkRemoveGps");
    auto* profile = Find<QComboBox>(*w, "cboColorProfile");
    ASSERT_TRUE(rotate && keep && gps && profile);
    EXPECT_EQ(Find<QLabel>(*w, "lblColorProfile")->buddy(), profile);
    ASSERT_EQ(profile->count(), 3);
    EXPECT_EQ(profile->itemText(1), "Keep the original profile");
    // The list index is compared with the enum value, so the item order must follow
    // TColorProfileRule's values.
    EXPECT_EQ(profile->currentIndex(), static_cast<int>(from.Profile));
    EXPECT_EQ(rotate->isChecked(), from.Rotate);
    EXPECT_EQ(keep->isChecked(), from.KeepBox);
    EXPECT_EQ(gps->isChecked(), from.GpsBox);
    // The GPS box is enabled only while the keep box is checked, so it follows KeepBox.
    EXPECT_EQ(gps->isEnabled(), from.KeepBox);  // no GPS choice when nothing is kept

    rotate->setChecked(to.Rotate);
    // The GPS box is set before the keep box. In case 1, `from` has KeepBox off, so the GPS box is
    // checked while still disabled, and the stored NoGps shows that its state counts once the keep
    // box is on.
    gps->setChecked(to.GpsBox);
    keep->setChecked(to.KeepBox);
    profile->setCurrentIndex(static_cast<int>(to.Profile));
    Find<QAbstractButton>(*w, "btnNext")->click();
    EXPECT_EQ(w->Model().Presets().Slot(TProfileSlot::Custom).ImgAutoRotate, to.Rotate);
    EXPECT_EQ(w->Model().Presets().Slot(TProfileSlot::Custom).KeepMetadata, to.Keep);
    EXPECT_EQ(w->Model().Presets().Slot(TProfileSlot::Custom).ColorProfile, to.Profile);
  }
}

// The reverse of the case above: the GPS box is checked, then keeping is turned off. The stored
// rule is Strip, not NoGps.
TEST_F(SizePagePhoto, RemovingAllPhotoInformationIgnoresTheGpsBox) {
  auto files = MakeFiles(Tmp / "album", {"a.jpg"});
  auto w = MakeWindow();
  AddThroughDialog(*w, Dialogs, files);
  Find<QAbstractButton>(*w, "btnCustomNormal")->click();
  Find<QCheckBox>(*w, "chkRemoveGps")->setChecked(true);
  Find<QCheckBox>(*w, "chkKeepMetadata")->setChecked(false);
  EXPECT_FALSE(Find<QCheckBox>(*w, "chkRemoveGps")->isEnabled());
  Find<QAbstractButton>(*w, "btnNext")->click();
  EXPECT_EQ(w->Model().Presets().Slot(TProfileSlot::Custom).KeepMetadata, TMetadataRule::Strip);
}

TEST_F(SizePagePhoto, CaptionsAndFactoryValues) {
  auto files = MakeFiles(Tmp / "album", {"a.jpg"});
  auto w = MakeWindow();
  AddThroughDialog(*w, Dialogs, files);
  Find<QAbstractButton>(*w, "btnCustomNormal")->click();
  EXPECT_EQ(Find<QCheckBox>(*w, "chkAutoRotate")->text(), "Rotate photos upright (camera orientation)");
  EXPECT_EQ(Find<QCheckBox>(*w, "chkKeepMetadata")->text(), "Keep photo information (Exif)");
  EXPECT_EQ(Find<QCheckBox>(*w, "chkRemoveGps")->text(), "Remove GPS position");
  // An untouched Custom preset has rotation and keeping on and GPS removal off, the same as row 0
  // of kCases.
  EXPECT_TRUE(Find<QCheckBox>(*w, "chkAutoRotate")->isChecked());
  EXPECT_TRUE(Find<QCheckBox>(*w, "chkKeepMetadata")->isChecked());
  EXPECT_FALSE(Find<QCheckBox>(*w, "chkRemoveGps")->isChecked());
}

}  // namespace
}  // namespace pictaro::test
