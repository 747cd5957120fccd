// The gallery wizard's step 2: output folder and page properties.
#include "gui/gallery_output_page.h"

#include <QCheckBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <filesystem>
#include <utility>

#include "core/gallery/gallery_wizard_model.h"
#include "core/platform/folders.h"
#include "gui/color_picker_button.h"
#include "gui/dialogs.h"
#include "gui/gallery_controls.h"
#include "gui/qt_text.h"

namespace pictaro::gui {
namespace {

// A default-constructed GallerySettings whose members hold the settings' own defaults. "Defaults"
// takes its five colours from it, and Save takes its fallback font size from it.
const GallerySettings kFactory;

}  // namespace

// Children are created in the order the keyboard focus should move, since Qt's default tab order
// follows creation order. Moving a creation line also moves that control in the tab chain.
TGalleryOutputPage::TGalleryOutputPage(TDialogs& dialogs, TGalleryFontChooser chooseFont, QWidget* parent)
    : QWidget(parent), dialogs_(dialogs), chooseFont_(std::move(chooseFont)) {
  setObjectName(QStringLiteral("pnlStepTwo"));
  txtOutputFolder = Named(new QLineEdit(this), "txtOutputFolder");
  btnBrowseFolder = Named(new QPushButton(tr("..."), this), "btnBrowseFolder");
  // With autoDefault off, the button never becomes the default button when it gets focus. Pressing
  // Enter in the wizard therefore does not open the folder dialog.
  btnBrowseFolder->setAutoDefault(false);
  chkLauchBrowser = Named(new QCheckBox(tr("Launch Default Browser when Finished"), this), "chkLauchBrowser");

  auto* group = new QGroupBox(tr("Page Properties "), this);
  // These pickers get an empty first argument, where the table tab passes "None". Load and Save
  // always treat these five colours as real colours and never as kColorNone.
  cpbPageBackground = Named(new TColorPickerButton({}, group), "cpbPageBackground");
  cpbText = Named(new TColorPickerButton({}, group), "cpbText");
  cpbLink = Named(new TColorPickerButton({}, group), "cpbLink");
  cpbVisited = Named(new TColorPickerButton({}, group), "cpbVisited");
  cpbActive = Named(new TColorPickerButton({}, group), "cpbActive");
  btnRestoreDefaultColors = Named(new QPushButton(tr("Defaults"), group), "btnRestoreDefaultColors");
  btnRestoreDefaultColors->setToolTip(tr("Reset Colors to Default"));
  btnRestoreDefaultColors->setAutoDefault(false);
  editPageTitle = Named(new QLineEdit(group), "editPageTitle");
  memoHeading = Named(new QPlainTextEdit(group), "memoHeading");
  memoComment = Named(new QPlainTextEdit(group), "memoComment");
  for (QPlainTextEdit* m : {memoHeading, memoComment}) {
    m->setTabChangesFocus(true);
    // The memo is three text lines tall plus 12 pixels for frame and margins. For example, a line
    // spacing of 16 gives 16 * 3 + 12 = 60 pixels.
    m->setFixedHeight(m->fontMetrics().lineSpacing() * 3 + 12);
  }
  editPageFont = Named(new QLineEdit(group), "editPageFont");
  // The box only shows the chosen family, drawn in that font. It changes only through "Font...",
  // and NoFocus keeps it out of the tab chain.
  editPageFont->setReadOnly(true);
  editPageFont->setFocusPolicy(Qt::NoFocus);
  btnPageFont = Named(new QPushButton(tr("Font..."), group), "btnPageFont");
  btnPageFont->setAutoDefault(false);
  chkDontUnderline = Named(new QCheckBox(tr("Don't Underline Links"), group), "chkDontUnderline");
  chkHover = Named(new QCheckBox(tr("Add Hover with Color"), group), "chkHover");

  auto* colors = new QGridLayout;
  // Each label goes in row 0 with its picker under it in row 1, one column per picker. After the
  // loop col is 5, so "Defaults" lands in column 5 of row 1. Column 6 stretches to push everything
  // left.
  const std::pair<TColorPickerButton*, QString> pickers[] = {{cpbPageBackground, tr("Background")},
                                                             {cpbText, tr("Text")},
                                                             {cpbLink, tr("Link")},
                                                             {cpbVisited, tr("Visited Link")},
                                                             {cpbActive, tr("Active Link")}};
  int col = 0;
  for (const auto& [picker, text] : pickers) {
    colors->addWidget(new QLabel(text, group), 0, col);
    colors->addWidget(picker, 1, col++);
  }
  colors->addWidget(btnRestoreDefaultColors, 1, col);
  colors->setColumnStretch(col + 1, 1);
  auto* font = new QHBoxLayout;
  font->addWidget(editPageFont, 1);
  font->addWidget(btnPageFont);
  // The colour grid spans both columns of row 0. Below it, labels sit in column 0 and their fields
  // in column 1, and the memos take whole rows under their labels.
  auto* g = new QGridLayout(group);
  g->addLayout(colors, 0, 0, 1, 2);
  g->addWidget(BuddyLabel(group, tr("Page &Title:"), editPageTitle), 1, 0);
  g->addWidget(editPageTitle, 1, 1);
  g->addWidget(BuddyLabel(group, tr("Page Heading: (May include HTML Tags)"), memoHeading), 2, 0, 1, 2);
  g->addWidget(memoHeading, 3, 0, 1, 2);
  g->addWidget(BuddyLabel(group, tr("Page Comment: (May include HTML Tags)"), memoComment), 4, 0, 1, 2);
  g->addWidget(memoComment, 5, 0, 1, 2);
  g->addWidget(new QLabel(tr("Page Font:"), group), 6, 0);
  g->addLayout(font, 6, 1);
  g->addWidget(chkDontUnderline, 7, 0, 1, 2);
  g->addWidget(chkHover, 8, 0, 1, 2);

  auto* folder = new QHBoxLayout;
  folder->addWidget(txtOutputFolder, 1);
  folder->addWidget(btnBrowseFolder);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(BuddyLabel(this, tr("&Output Folder:"), txtOutputFolder));
  layout->addLayout(folder);
  layout->addWidget(chkLauchBrowser);
  // The stretch factor gives the group box any extra height the page receives.
  layout->addWidget(group, 1);

  connect(btnBrowseFolder, &QPushButton::clicked, this, &TGalleryOutputPage::btnBrowseFolderClick);
  connect(btnRestoreDefaultColors, &QPushButton::clicked, this, &TGalleryOutputPage::btnRestoreDefaultColorsClick);
  connect(btnPageFont, &QPushButton::clicked, this, &TGalleryOutputPage::btnPageFontClick);
}

// Load only fills the controls; it does not change the enabled state, which SetPageStyle decides.
// The font goes through SetPageFont, so pageFont_ and the sample box always agree.
void TGalleryOutputPage::Load(const GallerySettings& s) {
  editPageTitle->setText(Q(s.PageTitle));
  txtOutputFolder->setText(QPath(s.OutputFolder));
  chkLauchBrowser->setChecked(s.Launch);
  chkDontUnderline->setChecked(s.DontUnderline);
  chkHover->setChecked(s.Hover);
  cpbPageBackground->SetColor(ColorFromRgbInt(s.PageBackground));
  cpbText->SetColor(ColorFromRgbInt(s.PageText));
  cpbLink->SetColor(ColorFromRgbInt(s.PageLink));
  cpbVisited->SetColor(ColorFromRgbInt(s.PageVLink));
  cpbActive->SetColor(ColorFromRgbInt(s.PageALink));
  QFont font(Q(s.PageFontName));
  font.setPointSize(s.PageFontSize);
  SetPageFont(font);
  memoHeading->setPlainText(Q(s.Heading));
  memoComment->setPlainText(Q(s.Comment));
}

// Save mirrors Load field by field. The font comes from pageFont_, not from the sample box's text.
void TGalleryOutputPage::Save(GallerySettings& s) const {
  s.PageTitle = S(editPageTitle->text());
  s.OutputFolder = SPath(txtOutputFolder->text());
  s.Launch = chkLauchBrowser->isChecked();
  s.DontUnderline = chkDontUnderline->isChecked();
  s.Hover = chkHover->isChecked();
  s.PageBackground = cpbPageBackground->ColorValue();
  s.PageText = cpbText->ColorValue();
  s.PageLink = cpbLink->ColorValue();
  s.PageVLink = cpbVisited->ColorValue();
  s.PageALink = cpbActive->ColorValue();
  s.PageFontName = S(pageFont_.family());
  // QFont::pointSize() returns -1 when a font's size was set in pixels. Such a font is saved with
  // the factory size instead of a negative one.
  s.PageFontSize = pageFont_.pointSize() > 0 ? pageFont_.pointSize() : kFactory.PageFontSize;
  s.Heading = S(memoHeading->toPlainText());
  s.Comment = S(memoComment->toPlainText());
}

// Under a non-Classic style the controls are only disabled and keep their values, so Save still
// writes them. The output folder, browser checkbox, title, heading and comment stay enabled under
// every style.
void TGalleryOutputPage::SetPageStyle(int pageStyle) {
  const bool classic = GalleryStyleControls(pageStyle).ClassicOnly;
  for (QWidget* w :
       std::initializer_list<QWidget*>{cpbPageBackground, cpbText, cpbLink, cpbVisited, cpbActive,
                                       btnRestoreDefaultColors, editPageFont, btnPageFont, chkDontUnderline, chkHover})
    w->setEnabled(classic);
}

// The text is only converted, with no trimming and no check that the folder exists.
std::string TGalleryOutputPage::OutputFolder() const { return SPath(txtOutputFolder->text()); }

void TGalleryOutputPage::FocusOutputFolder() { txtOutputFolder->setFocus(); }

// This is the only place pageFont_ changes, so Save always writes the font last loaded or chosen.
void TGalleryOutputPage::SetPageFont(const QFont& font) {
  pageFont_ = font;
  editPageFont->setFont(font);
  editPageFont->setText(font.family());
}

// Only the five page colours are reset; the font, title and link checkboxes keep their values.
void TGalleryOutputPage::btnRestoreDefaultColorsClick() {
  cpbPageBackground->SetColor(ColorFromRgbInt(kFactory.PageBackground));
  cpbText->SetColor(ColorFromRgbInt(kFactory.PageText));
  cpbLink->SetColor(ColorFromRgbInt(kFactory.PageLink));
  cpbVisited->SetColor(ColorFromRgbInt(kFactory.PageVLink));
  cpbActive->SetColor(ColorFromRgbInt(kFactory.PageALink));
}

void TGalleryOutputPage::btnPageFontClick() {
  // The dialog belongs to the wizard's window, as every dialog of the wizard does.
  std::optional<QFont> chosen;
  // An empty chooseFont_ falls back to Qt's font dialog. Either path leaves `chosen` empty on
  // cancel, so the current font stays.
  if (chooseFont_) {
    chosen = chooseFont_(window(), pageFont_);
  } else {
    bool ok = false;
    // getFont returns the initial font when cancelled, which is why `ok` decides whether `f` is
    // used.
    QFont f = QFontDialog::getFont(&ok, pageFont_, window());
    if (ok) chosen = f;
  }
  if (chosen) SetPageFont(*chosen);
}

void TGalleryOutputPage::btnBrowseFolderClick() {
  // The typed folder when it exists, else the user's pictures folder (the
  // program's own folder is no place for a web site here).
  std::error_code ec;
  std::string start = OutputFolder();
  // The error_code overload of is_directory reports failures in `ec` instead of throwing. A path
  // that cannot be examined counts as no folder and falls back.
  if (start.empty() || !std::filesystem::is_directory(start, ec)) start = UserPicturesFolder();
  // When the dialog returns nothing (cancelled), the typed folder stays as it was.
  if (auto folder = dialogs_.ChooseFolder(window(), tr("Select Folder"), QPath(start), {}, nullptr))
    txtOutputFolder->setText(*folder);
}

}  // namespace pictaro::gui
