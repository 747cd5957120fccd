// The gallery wizard's settings: controls to and from the stored settings,
// the enabling rules, the colour pickers and the font.
#include <QCheckBox>
#include <QComboBox>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <filesystem>

#include "core/platform/folders.h"
#include "core/prompter.h"
#include "gui/color_picker_button.h"
#include "gui/dialogs.h"
#include "gui/frm_web_thumbnail_wizard.h"
#include "gui/qt_text.h"

namespace pictaro::gui {
namespace {

// The lists show an enumerated setting's values in the order of their
// stored numbers. A stored value the list cannot show reads as the first entry.
template <class E>
void SetIndex(QComboBox* c, E value) {
  // For example, a stored number of 5 on a list of three entries selects index 0, and so does a
  // negative number.
  const int index = StoredNumber(value);
  c->setCurrentIndex(index >= 0 && index < c->count() ? index : 0);
}
template <class E>
E IndexValue(const QComboBox* c) {
  // The row number is taken as the stored number, so each list's entries must stay in
  // stored-number order for SetIndex and IndexValue to agree.
  return FromStoredNumber<E>(c->currentIndex());
}

// Settings as default-constructed: the fallback font size in ControlSettings and the colours
// btnRestoreDefaultColorsClick puts back come from here.
const GallerySettings kFactory;

}  // namespace

// The baseline is read back from the controls rather than taken from the loaded settings, so
// values the controls clamp or reset (an out-of-range list index, a spin value outside its range)
// do not count as user changes.
void TfrmWebThumbnailWizard::LoadGallerySettings() {
  LoadControls(pictaro::LoadGallerySettings(files_, defaultOutputFolder_));
  // What the controls hold now counts as unchanged: only what the user
  // changes is written over values another program may store meanwhile.
  storedSettings_ = ControlSettings();
}

void TfrmWebThumbnailWizard::SaveGallerySettings() {
  std::string error;
  const GallerySettings s = ControlSettings();
  // The baseline is passed when there is one; otherwise nullptr is passed.
  const bool saved = pictaro::SaveGallerySettings(files_, s, &error, storedSettings_ ? &*storedSettings_ : nullptr);
  // Only a successful save moves the baseline forward, so after a failure the next save still
  // treats the same values as changed.
  if (saved) storedSettings_ = s;
  if (!saved)
    prompter_->ShowMessage("Error", "The gallery settings could not be saved:\r\n" + error, PromptIcon::Error);
}

void TfrmWebThumbnailWizard::LoadControls(const GallerySettings& s) {
  SetIndex(cboPageStyle, s.PageStyle);
  chkShowPhotoData->setChecked(s.ShowPhotoData);
  editPagePrefix->setText(Q(s.PageNamePrefix));
  SetIndex(cboExtension, s.Extension);
  spinCols->setValue(s.TableCols);
  spinRows->setValue(s.TableRows);
  spinBorder->setValue(s.TableBorder);
  // Table colours go through SetTableColor so that kColorNone shows as the picker's default
  // caption instead of a colour.
  SetTableColor(cpbBackGround, s.BackgroundColor);
  SetTableColor(cpbBorderColor, s.BorderColor);
  SetIndex(cboTblAlign, s.Align);
  spinPadding->setValue(s.CellPadding);
  spinWidth->setValue(s.Width);
  SetIndex(cboImageAlignment, s.ImageAlign);
  chkLowercase->setChecked(s.Lowercase);
  chkImageName->setChecked(s.FileName);
  chkImageSize->setChecked(s.FileSize);
  chkImageDimensions->setChecked(s.FileDim);
  cboTarget->setCurrentText(Q(s.Target));
  chkLink->setChecked(s.Thumbnail);
  chkUseSmallerOriginals->setChecked(s.SmallerOrg);
  spinOrgWidth->setValue(s.OrgWidth);
  editWebsite->setText(Q(s.Homepage));
  SetIndex(cboImageFormat, s.Format);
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
  // The family and point size are rebuilt into a QFont; SetPageFont keeps it as pageFont_, which
  // ControlSettings reads back.
  QFont font(Q(s.PageFontName));
  font.setPointSize(s.PageFontSize);
  SetPageFont(font);
  memoHeading->setPlainText(Q(s.Heading));
  memoComment->setPlainText(Q(s.Comment));
  // Both enabling rules read the checks and lists just set, so they run last; UpdateStyleControls
  // may also replace a stored format that the page style does not allow.
  chkLinkClick();
  UpdateStyleControls();
}

GallerySettings TfrmWebThumbnailWizard::ControlSettings() const {
  // A picker still showing its default caption stands for no colour and saves kColorNone, whatever
  // colour it paints; the change handlers clear that caption once the user picks a colour.
  auto tableColor = [](const TColorPickerButton* p) {
    return p->Caption() == p->DefaultCaption() ? kColorNone : p->ColorValue();
  };
  GallerySettings s;
  s.PageStyle = IndexValue<TGalleryPageStyle>(cboPageStyle);
  s.ShowPhotoData = chkShowPhotoData->isChecked();
  s.PageNamePrefix = S(editPagePrefix->text());
  s.Extension = IndexValue<TGalleryExtension>(cboExtension);
  s.TableCols = spinCols->value();
  s.TableRows = spinRows->value();
  s.TableBorder = spinBorder->value();
  s.BackgroundColor = tableColor(cpbBackGround);
  s.BorderColor = tableColor(cpbBorderColor);
  s.Align = IndexValue<TGalleryAlign>(cboTblAlign);
  s.CellPadding = spinPadding->value();
  s.Width = spinWidth->value();
  s.ImageAlign = IndexValue<TGalleryImageAlign>(cboImageAlignment);
  s.Lowercase = chkLowercase->isChecked();
  s.FileName = chkImageName->isChecked();
  s.FileSize = chkImageSize->isChecked();
  s.FileDim = chkImageDimensions->isChecked();
  s.Target = S(cboTarget->currentText());
  s.Thumbnail = chkLink->isChecked();
  s.SmallerOrg = chkUseSmallerOriginals->isChecked();
  s.OrgWidth = spinOrgWidth->value();
  s.Homepage = S(editWebsite->text());
  s.Format = IndexValue<TGalleryFormat>(cboImageFormat);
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
  // QFont reports a point size of -1 when its size is given in pixels; such a font stores the
  // default size instead.
  s.PageFontSize = pageFont_.pointSize() > 0 ? pageFont_.pointSize() : kFactory.PageFontSize;
  s.Heading = S(memoHeading->toPlainText());
  s.Comment = S(memoComment->toPlainText());
  return s;
}

// kColorNone paints the picker in the window's button colour and shows the default caption, the
// mark ControlSettings reads back as no colour; any other value shows that colour with an empty
// caption.
void TfrmWebThumbnailWizard::SetTableColor(TColorPickerButton* picker, int value) {
  if (value == kColorNone) {
    picker->SetColor(palette().color(QPalette::Button));
    picker->SetCaption(picker->DefaultCaption());
  } else {
    picker->SetColor(ColorFromRgbInt(value));
    picker->SetCaption({});
  }
}

// pageFont_ is the value that is saved; the edit only previews it, drawn in that font and showing
// its family name.
void TfrmWebThumbnailWizard::SetPageFont(const QFont& font) {
  pageFont_ = font;
  editPageFont->setFont(font);
  editPageFont->setText(font.family());
}

void TfrmWebThumbnailWizard::UpdateLinkControls() {
  // GalleryLinkControls decides from the two checks which groups are enabled; each label is
  // enabled together with its control.
  const TGalleryLinkControls c = GalleryLinkControls(chkLink->isChecked(), chkUseSmallerOriginals->isChecked());
  for (QWidget* w : std::initializer_list<QWidget*>{lblTarget, cboTarget}) w->setEnabled(c.Target);
  chkUseSmallerOriginals->setEnabled(c.UseSmallerOriginals);
  for (QWidget* w : std::initializer_list<QWidget*>{lblOrgWidth, spinOrgWidth, lblOrgPixels})
    w->setEnabled(c.OriginalWidth);
}

void TfrmWebThumbnailWizard::UpdateStyleControls() {
  const auto style = IndexValue<TGalleryPageStyle>(cboPageStyle);
  const TGalleryStyleControls c = GalleryStyleControls(style);
  for (QWidget* w : std::initializer_list<QWidget*>{
           cboImageAlignment, cboTblAlign, spinPadding, spinBorder, cpbBorderColor, cpbBackGround, editWebsite,
           cpbPageBackground, cpbText, cpbLink, cpbVisited, cpbActive, btnRestoreDefaultColors, editPageFont,
           btnPageFont, chkDontUnderline, chkHover})
    w->setEnabled(c.ClassicOnly);
  // The photo data check follows its own rule, apart from the controls that shape only Classic
  // pages.
  chkShowPhotoData->setEnabled(c.PhotoData);
  // Modern pages take JPEG or WebP: GIF cannot be chosen, and a chosen GIF shows as JPEG.
  if (auto* model = qobject_cast<QStandardItemModel*>(cboImageFormat->model())) {
    if (QStandardItem* gif = model->item(StoredNumber(TGalleryFormat::Gif))) gif->setEnabled(c.GifFormat);
  }
  // Disabling the GIF entry leaves a selection already on it untouched, so the current format is
  // replaced whenever the style's rule gives a different one.
  const auto chosen = IndexValue<TGalleryFormat>(cboImageFormat);
  if (const TGalleryFormat format = GalleryFormatForStyle(style, chosen); format != chosen)
    SetIndex(cboImageFormat, format);
}

void TfrmWebThumbnailWizard::cboPageStyleChange() { UpdateStyleControls(); }

void TfrmWebThumbnailWizard::chkLinkClick() { UpdateLinkControls(); }

void TfrmWebThumbnailWizard::chkUseSmallerOriginalsClick() { UpdateLinkControls(); }

// Picking a colour clears the default caption, so the chosen colour is saved rather than
// kColorNone.
void TfrmWebThumbnailWizard::cpbBorderColorChange() { cpbBorderColor->SetCaption({}); }

void TfrmWebThumbnailWizard::cpbBackGroundChange() { cpbBackGround->SetCaption({}); }

// Choosing the picker's default returns it to no colour.
void TfrmWebThumbnailWizard::cpbBorderColorDefaultSelect() { SetTableColor(cpbBorderColor, kColorNone); }

void TfrmWebThumbnailWizard::cpbBackGroundDefaultSelect() { SetTableColor(cpbBackGround, kColorNone); }

// Only the five page colours are reset; the table's background and border colours keep their
// values.
void TfrmWebThumbnailWizard::btnRestoreDefaultColorsClick() {
  cpbPageBackground->SetColor(ColorFromRgbInt(kFactory.PageBackground));
  cpbText->SetColor(ColorFromRgbInt(kFactory.PageText));
  cpbLink->SetColor(ColorFromRgbInt(kFactory.PageLink));
  cpbVisited->SetColor(ColorFromRgbInt(kFactory.PageVLink));
  cpbActive->SetColor(ColorFromRgbInt(kFactory.PageALink));
}

void TfrmWebThumbnailWizard::btnPageFontClick() {
  std::optional<QFont> chosen;
  // chooseFont_, when set, takes the place of the standard font dialog; an empty result from
  // either keeps the current font.
  if (chooseFont_) {
    chosen = chooseFont_(this, pageFont_);
  } else {
    bool ok = false;
    QFont f = QFontDialog::getFont(&ok, pageFont_, this);
    if (ok) chosen = f;
  }
  if (chosen) SetPageFont(*chosen);
}

void TfrmWebThumbnailWizard::btnBrowseFolderClick() {
  // The typed folder when it exists, else the user's pictures folder (the
  // program's own folder is no place for a web site here).
  std::error_code ec;
  std::string start = SPath(txtOutputFolder->text());
  // With an error code, is_directory does not throw: a path that cannot be checked counts as no
  // folder and the pictures folder is used.
  if (start.empty() || !std::filesystem::is_directory(start, ec)) start = UserPicturesFolder();
  // When the dialog gives no folder, the typed folder stays as it was.
  if (auto folder = dialogs_->ChooseFolder(this, tr("Select Folder"), QPath(start), {}, nullptr))
    txtOutputFolder->setText(*folder);
}

}  // namespace pictaro::gui
