// The enabling rules of every page, as a table of (state -> controls).
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <functional>

#include "gui/file_list_view.h"
#include "gui_fixture.h"

namespace pictaro::test {
namespace {

// One step of the table: a name for failure messages, an action applied to the window as the
// earlier rows left it, and the controls to check afterwards. Controls a row does not list are not
// checked in that row.
struct Row {
  const char* What;
  // Takes the window by reference, so each row's action builds on the state left by the rows
  // before it rather than on a fresh window.
  std::function<void(gui::TfrmBatch&)> Act;
  // control -> letters: E enabled, D disabled, V visible, H hidden; or
  // "=text" for a button's caption.
  std::vector<std::pair<const char*, const char*>> Expect;
};

// QAbstractButton::click() emits the same signals as a user's click and toggles checkable buttons,
// so clicking a check box twice returns it to where it started.
void Click(gui::TfrmBatch& w, const char* name) { w.findChild<QAbstractButton*>(name)->click(); }
// Picks a format in the output format list, which holds them in ImgFormat order.
void ChooseFormat(gui::TfrmBatch& w, TImgFormat format) {
  // The enum's integer value is used as the row index, so Png and Webp reach their own entries
  // only while the list keeps that order.
  w.findChild<QComboBox*>("cboOutputFormat")->setCurrentIndex(static_cast<int>(format));
}

template <typename T>
T* Get(gui::TfrmBatch& w, const char* name) {
  // findChild searches all descendants for the object name and returns nullptr when none matches;
  // Verify turns that into a failure.
  return w.findChild<T*>(QString::fromLatin1(name));
}

// Checks every (control, spec) pair of the row. A spec such as "DH" checks the enabled state and
// then the visibility, and a spec that starts with '=' compares a button caption instead.
void Verify(gui::TfrmBatch& w, const Row& row) {
  for (const auto& [name, want] : row.Expect) {
    auto* c = Get<QWidget>(w, name);
    // ASSERT_NE returns from Verify only, so a misspelled control name ends this row's checks
    // while the loop in the test goes on.
    ASSERT_NE(c, nullptr) << name;
    std::string spec = want;
    if (spec[0] == '=') {
      // The cast assumes the control is a button, and the table gives captions only for buttons.
      EXPECT_EQ(static_cast<QAbstractButton*>(c)->text().toStdString(), spec.substr(1)) << row.What << ": " << name;
      continue;
    }
    for (char letter : spec) {
      // E and V expect true, D and H expect false. For "DH" that means isEnabled() is false and
      // isVisible() is false.
      bool expected = letter == 'E' || letter == 'V';
      // isVisible() is true only when the widget and its ancestors up to the window are shown, so
      // "H" also holds for a control on a page that is not shown.
      bool have = letter == 'E' || letter == 'D' ? c->isEnabled() : c->isVisible();
      EXPECT_EQ(have, expected) << row.What << ": " << name << " " << letter;
    }
  }
}

class Enabling : public GuiTest {};

// The rows run in order on one window: the empty list, the settings, rename, confirm, a run, then
// Start Over. Moving or removing a row changes the state that every later row starts from.
TEST_F(Enabling, EveryPageFollowsItsRules) {
  // Two files, captured by reference for the second row's action.
  auto files = MakeFiles(Tmp / "pics", {"a.jpg", "b.jpg"});
  // The eleven preset buttons. They are disabled while the list is empty and enabled once files
  // are listed, and all() gives every one of them the same letters.
  const char* presets[] = {"btnWebsite", "btnAuction", "btnEmail", "btnCD", "btnNormal", "btnCustomWebsite",
                           "btnCustomAuction", "btnCustomEmail", "btnCustomCD", "btnCustomNormal", "btnThumbnail"};
  auto all = [&](const char* letters) {
    std::vector<std::pair<const char*, const char*>> v;
    for (const char* p : presets) v.push_back({p, letters});
    return v;
  };
  using Expectations = std::vector<std::pair<const char*, const char*>>;
  // Takes the first list by value and appends the second, so calls can nest. A control may appear
  // twice, as btnFinish does with letters and with a caption, and both entries are checked.
  auto with = [](Expectations a, const Expectations& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const char* sizeBox[] = {"lblW", "lblH", "spinWidth", "spinHeight", "chkAspect"};
  // The size box's controls share one spec, while chkOnlySmaller gets its own: with "small" chosen
  // the box is disabled but chkOnlySmaller stays enabled.
  auto box = [&](const char* letters, const char* onlySmaller) {
    std::vector<std::pair<const char*, const char*>> v;
    for (const char* b : sizeBox) v.push_back({b, letters});
    v.push_back({"chkOnlySmaller", onlySmaller});
    return v;
  };
  const char* colours[] = {"optColor24bit", "optColor8bit", "optColor4bit", "optColor1bitOrdered",
                           "optColor1bitThreshold", "optColorCustom"};
  // The radios get one spec, and the count spin box and its label another: with colour depth on
  // and a preset count, the radios are enabled but the spin box is disabled.
  auto colour = [&](const char* radios, const char* spin) {
    std::vector<std::pair<const char*, const char*>> v;
    for (const char* c : colours) v.push_back({c, radios});
    v.push_back({"spinColor", spin});
    v.push_back({"lblColors", spin});
    return v;
  };
  // The template edit, its suffix choice and their labels, which are enabled and disabled together
  // by the rename option.
  auto rename = [](const char* letters) {
    return std::vector<std::pair<const char*, const char*>>{
        {"txtRenameTemplate", letters}, {"lblPlus", letters}, {"cboSuffix", letters}, {"lblFileExt", letters}};
  };

  const Row rows[] = {
      {"step 1, empty list", [](gui::TfrmBatch&) {},
       with(all("D"), {{"btnFilesAdd", "E"},
                       {"btnAddFolder", "E"},
                       {"btnFilesRemove", "D"},
                       {"btnMoveUp", "D"},
                       {"btnMoveDown", "D"},
                       {"btnBack", "DH"},
                       {"btnNext", "DH"},
                       {"btnFinish", "DH"},
                       {"btnChangeSettings", "H"},
                       {"btnRestoreDefaults", "V"},
                       {"btnCancel", "=Exit"},
                       {"pnlSelectFiles", "V"},
                       {"pnlSize", "H"}})},
      {"step 1, two files, the first selected", [&](gui::TfrmBatch& w) { w.AddFiles(files); },
       with(all("E"), {{"btnFilesRemove", "E"}, {"btnMoveUp", "D"}, {"btnMoveDown", "E"}, {"btnNext", "EH"}})},
      {"step 1, the second selected",
       [](gui::TfrmBatch& w) { w.FileList().SelectOnly(1); },
       {{"btnMoveUp", "E"}, {"btnMoveDown", "D"}, {"btnFilesRemove", "E"}}},
      {"step 1, both selected",
       [](gui::TfrmBatch& w) { w.FileList().selectAll(); },
       {{"btnMoveUp", "D"}, {"btnMoveDown", "D"}, {"btnFilesRemove", "E"}}},
      {"step 2 of Website (custom box, JPEG, 24 bit)", [](gui::TfrmBatch& w) { Click(w, "btnCustomWebsite"); },
       with(with(box("E", "E"), colour("E", "D")), {{"btnBack", "EV"},
                                                    {"btnNext", "EV"},
                                                    {"btnFinish", "DV"},
                                                    {"btnChangeSettings", "H"},
                                                    {"btnRestoreDefaults", "H"},
                                                    {"btnCancel", "=Cancel"},
                                                    {"tbQuality", "E"},
                                                    {"lblQuality1", "E"},
                                                    {"lblQuality3", "E"},
                                                    {"pnlSize", "V"},
                                                    {"pnlSelectFiles", "H"}})},
      {"step 2, do not resize", [](gui::TfrmBatch& w) { Click(w, "rbDoNotResize"); }, box("D", "D")},
      {"step 2, small", [](gui::TfrmBatch& w) { Click(w, "rbSmall"); }, box("D", "E")},
      {"step 2, PNG",
       [](gui::TfrmBatch& w) { ChooseFormat(w, TImgFormat::Png); },
       {{"tbQuality", "D"}, {"lblQuality1", "D"}, {"lblQuality3", "D"}}},
      {"step 2, WebP", [](gui::TfrmBatch& w) { ChooseFormat(w, TImgFormat::Webp); }, {{"tbQuality", "E"}}},
      {"step 2, colour depth off", [](gui::TfrmBatch& w) { Click(w, "chkColorDepth"); }, colour("D", "D")},
      {"step 2, colour depth on, custom count",
       [](gui::TfrmBatch& w) {
         // The previous row turned colour depth off, so this click turns it on again before the
         // custom count is chosen.
         Click(w, "chkColorDepth");
         Click(w, "optColorCustom");
       },
       colour("E", "E")},
      {"step 3 (rename, specified folder)", [](gui::TfrmBatch& w) { Click(w, "btnNext"); },
       with(rename("E"), {{"txtRenameDestFolder", "E"},
                          {"btnRenameDest", "E"},
                          {"btnNext", "EV"},
                          {"btnBack", "EV"},
                          {"btnFinish", "DV"},
                          {"btnWatermarkProperties", "D"},
                          {"pnlRename", "V"}})},
      {"step 3, no renaming", [](gui::TfrmBatch& w) { Click(w, "optNoRename"); }, rename("D")},
      {"step 3, same folder",
       [](gui::TfrmBatch& w) { Click(w, "optRenameSameFolder"); },
       {{"txtRenameDestFolder", "D"}, {"btnRenameDest", "D"}, {"btnNext", "E"}}},
      {"step 3, specified folder of spaces",
       [](gui::TfrmBatch& w) {
         // Goes back to the specified folder. A name made only of spaces leaves Next disabled, as
         // if no folder had been given.
         Click(w, "optRenameSpecFolder");
         Get<QLineEdit>(w, "txtRenameDestFolder")->setText("   ");
       },
       {{"txtRenameDestFolder", "E"}, {"btnNext", "D"}}},
      {"step 3, specified folder named",
       [&](gui::TfrmBatch& w) {
         // A non-blank folder path under Tmp enables Next again.
         Get<QLineEdit>(w, "txtRenameDestFolder")->setText(QString::fromStdString(Tmp / "out"));
       },
       {{"btnNext", "E"}}},
      {"step 3, text watermark on",
       [](gui::TfrmBatch& w) { Click(w, "chkTextWM"); },
       {{"btnWatermarkProperties", "E"}}},
      {"step 3, both watermarks off again",
       [](gui::TfrmBatch& w) { Click(w, "chkTextWM"); },
       {{"btnWatermarkProperties", "D"}}},
      {"step 4",
       [](gui::TfrmBatch& w) { Click(w, "btnNext"); },
       {{"btnBack", "H"},
        {"btnNext", "H"},
        {"btnFinish", "EV"},
        {"btnFinish", "=Convert Now"},
        {"btnChangeSettings", "EV"},
        {"btnCancel", "=Cancel"},
        {"pnlConfirm", "V"}}},
      {"step 5, after a completed run",
       [](gui::TfrmBatch& w) { Click(w, "btnFinish"); },
       {{"btnFinish", "EV"},
        {"btnFinish", "=Start Over"},
        {"btnChangeSettings", "EV"},
        {"btnCancel", "=Exit"},
        {"btnCancelProcess", "D"},
        {"btnOpenDestination", "E"},
        {"btnUploadFiles", "E"},
        {"pnlProcess", "V"},
        {"btnRestoreDefaults", "H"}}},
      {"step 1 again (Start Over)", [](gui::TfrmBatch& w) { Click(w, "btnFinish"); },
       with(all("E"),
            {{"btnFinish", "DH"}, {"btnFinish", "=Convert Now"}, {"btnChangeSettings", "H"}, {"btnUploadFiles", "D"}})},
  };

  auto w = MakeWindow();
  // A run that completes at once: this table is about the controls.
  w->SetBatchRunner([](const TImgSettings&, const std::vector<std::string>&, TWorkObserver&, Prompter&,
                      const std::atomic<bool>&, const TBatchOptions&) { return TBatchResult{}; });
  // The spy is created before any row runs, so it records the run started by the step 5 row.
  QSignalSpy finished(w.get(), &gui::TfrmBatch::BatchRunFinished);
  for (const Row& row : rows) {
    // Adds the row's name to every failure in this iteration, including failures raised inside
    // Verify.
    SCOPED_TRACE(row.What);
    row.Act(*w);
    // Only the step 5 row starts a batch. Its end is signalled by BatchRunFinished, so the checks
    // wait for it, for at most 10 seconds.
    if (std::string(row.What).starts_with("step 5")) {
      ASSERT_TRUE(finished.wait(10000));
    }
    Verify(*w, row);
  }
  // No row may have raised a prompt; Prompts is the fixture's record of them.
  EXPECT_TRUE(Prompts.All.empty());
}

}  // namespace
}  // namespace pictaro::test
