// The size page's "Resampling Filter:" list: ImgFilter is shown from the
// preset and stored back into it like the other fields.
#include <QComboBox>
#include <QLabel>

#include "gui_fixture.h"

namespace pictaro::test {
namespace {

class SizePageFilter : public GuiTest {};

TEST_F(SizePageFilter, ListShowsAndStoresThePresetsFilter) {
  auto files = MakeFiles(Tmp / "album", {"a.jpg"});
  using F = TImgFilter;
  // Each case stores `from` in the Custom preset, expects the list to show index `shown`, then
  // picks `to` by its enum value and expects Next to store it. Because the index is
  // `static_cast<int>(c.to)`, Bell, Lanczos3 and Mitchell must equal 0, 1 and 2, the order of the
  // list items checked below.
  struct Case {
    F from, to;
    int shown;
  } cases[] = {{F::Bell, F::Lanczos3, 0},
               {F::Lanczos3, F::Mitchell, 1},
               {F::Mitchell, F::Bell, 2},
               {static_cast<F>(7), F::Lanczos3, 0}};  // 7: a damaged file's value reads as Bell
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.from));
    // A fresh window for each case, so nothing shown or stored by the case before carries over.
    auto w = MakeWindow();
    AddThroughDialog(*w, Dialogs, files);
    w->Model().Presets().Slot(TProfileSlot::Custom).ImgFilter = c.from;
    Find<QAbstractButton>(*w, "btnCustomNormal")->click();  // the size page, loaded from the preset
    ASSERT_EQ(w->Model().Step(), 2);
    auto* filter = Find<QComboBox>(*w, "cboImgFilter");
    ASSERT_NE(filter, nullptr);
    ASSERT_EQ(filter->count(), 3);
    EXPECT_EQ(filter->itemText(0), "Bell");
    EXPECT_EQ(filter->itemText(1), "Lanczos 3");
    EXPECT_EQ(filter->itemText(2), "Mitchell");
    EXPECT_EQ(filter->currentIndex(), c.shown);
    EXPECT_TRUE(filter->isVisibleTo(w.get()));
    EXPECT_EQ(Find<QLabel>(*w, "lblImgFilter")->buddy(), filter);
    filter->setCurrentIndex(static_cast<int>(c.to));
    // Next copies the page's fields into the preset, which the line below reads back.
    Find<QAbstractButton>(*w, "btnNext")->click();
    EXPECT_EQ(w->Model().Presets().Slot(TProfileSlot::Custom).ImgFilter, c.to);
  }
}

TEST_F(SizePageFilter, UsableOnlyWhilePicturesAreResized) {
  auto files = MakeFiles(Tmp / "album", {"a.jpg"});
  auto w = MakeWindow();
  AddThroughDialog(*w, Dialogs, files);
  Find<QAbstractButton>(*w, "btnCustomNormal")->click();
  auto* filter = Find<QComboBox>(*w, "cboImgFilter");
  // With "do not resize" chosen, the filter list is disabled; picking a size enables the list and
  // its label again.
  Find<QAbstractButton>(*w, "rbDoNotResize")->click();
  EXPECT_FALSE(filter->isEnabled());
  Find<QAbstractButton>(*w, "rbSmall")->click();
  EXPECT_TRUE(filter->isEnabled());
  EXPECT_TRUE(Find<QLabel>(*w, "lblImgFilter")->isEnabled());
}

}  // namespace
}  // namespace pictaro::test
