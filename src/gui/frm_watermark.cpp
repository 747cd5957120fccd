/*
 * Builds the watermark dialog's three tabs, wires every control to a slot, and redraws a live
 * preview whenever a watermark field changes. SetValues fills the controls from a settings record,
 * and Values reads them back over that same record. DrawPreview copies the background given to
 * SetBackground, draws the text and image watermarks on the copy as Values() describes them, and
 * hands the result to the view. loading_ starts true, so no drawing happens until the first
 * showEvent clears it. The font, colour and file choosers are replaceable function members that
 * default to the Qt dialogs.
 */
#include "gui/frm_watermark.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <filesystem>

#include "base/file_checks.h"
#include "core/batch/watermark.h"
#include "core/prompter.h"
#include "core/work_observer.h"
#include "gui/dialogs.h"
#include "gui/frm_preview.h"
#include "gui/image_view.h"
#include "gui/qt_image.h"
#include "gui/qt_text.h"
#include "gui/widget_name.h"

namespace pictaro::gui {
namespace {

// Values casts the selected index straight to TWatermarkPosition and SetValues clamps to 0..6, so
// these seven items in this order are what the stored position numbers mean.
QComboBox* PositionBox(QWidget* parent, const char* name) {
  auto* box = Named(new QComboBox(parent), name);
  box->addItems({QObject::tr("Top Left"), QObject::tr("Top Center"), QObject::tr("Top Right"), QObject::tr("Center"),
                 QObject::tr("Bottom Left"), QObject::tr("Bottom Center"), QObject::tr("Bottom Right")});
  return box;
}

QSpinBox* OpacityBox(QWidget* parent, const char* name) {
  auto* spin = Named(new QSpinBox(parent), name);
  // The range 0..100 also bounds whatever SetValues puts in, because QSpinBox clamps out-of-range
  // values.
  spin->setRange(0, 100);
  spin->setSuffix(QStringLiteral(" %"));
  spin->setToolTip(QObject::tr("100 % draws the watermark opaque; lower values let the picture show through"));
  return spin;
}

// The stored colour is 0x00BBGGRR.
QColor FromStored(int c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
// Packs red into the low byte and blue into the third. For example, red 0x12, green 0x34 and blue
// 0x56 give 0x563412, and FromStored ignores any bits above the blue byte.
int ToStored(const QColor& c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }

QIcon ColorSwatch(const QColor& c) {
  QPixmap pm(16, 16);
  pm.fill(c);
  QPainter p(&pm);
  p.setPen(Qt::gray);
  // The outline runs from 0 to 15 so that its one-pixel border lies inside the 16x16 pixmap.
  p.drawRect(0, 0, 15, 15);
  return QIcon(pm);
}

}  // namespace

TfrmWatermark::TfrmWatermark(QWidget* owner, Prompter& prompter) : QDialog(owner), prompter_(prompter) {
  setObjectName(QStringLiteral("frmWatermark"));
  setWindowTitle(tr("Watermark Properties"));
  // getFont reports cancel through `ok`, which becomes nullopt, so the callers leave the font
  // unchanged.
  ChooseFont = [](QWidget* parent, const QFont& initial) -> std::optional<QFont> {
    bool ok = false;
    QFont f = QFontDialog::getFont(&ok, initial, parent, tr("Watermark Font"));
    return ok ? std::optional<QFont>(f) : std::nullopt;
  };
  ChooseColor = [](QWidget* parent, const QColor& initial) -> std::optional<QColor> {
    // getColor returns an invalid colour on cancel, which is turned into nullopt.
    QColor c = QColorDialog::getColor(initial, parent, tr("Watermark Text Color"));
    return c.isValid() ? std::optional<QColor>(c) : std::nullopt;
  };
  ChooseImage = [](QWidget* parent, const QString& start) -> std::optional<QString> {
    QFileDialog dlg(parent, tr("Watermark Image"), start);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setNameFilters(QtNameFilters(QString::fromLatin1(kAddImagesFilter)));
    // A cancelled dialog, or one with nothing selected, yields nullopt, and the path field is then
    // left as it was.
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return std::nullopt;
    return dlg.selectedFiles().first();
  };

  pcWatermark = Named(new QTabWidget(this), "pcWatermark");
  pcWatermark->addTab(BuildTextPane(), tr("Text Watermark"));
  pcWatermark->addTab(BuildImagePane(), tr("Image Watermark"));
  pcWatermark->addTab(BuildPreviewPane(), tr("Image Preview"));
  btnOk = Named(new QPushButton(tr("OK"), this), "btnOk");
  btnCancel = Named(new QPushButton(tr("Cancel"), this), "btnCancel");
  // Enter therefore runs btnOkClick, with its file check, rather than accepting directly.
  btnOk->setDefault(true);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  bottom->addWidget(btnOk);
  bottom->addWidget(btnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pcWatermark, 1);
  layout->addLayout(bottom);
  resize(480, 400);
  // The slots are connected before SetValues so that the initial fill sets the enabled states,
  // while loading_ (still true) keeps DrawPreview from drawing.
  ConnectControls();
  SetValues(TImgSettings{});
}

QWidget* TfrmWatermark::BuildTextPane() {
  auto* pane = new QWidget;
  chkTextWM = Named(new QCheckBox(tr("Use Text Watermark"), pane), "chkTextWM");
  lblWMText = Named(new QLabel(tr("Watermark &Text:"), pane), "lblWMText");
  editWatermarkText = Named(new QLineEdit(tr("Watermark Text"), pane), "editWatermarkText");
  lblWMText->setBuddy(editWatermarkText);
  lblWMTextPos = Named(new QLabel(tr("Watermark Position:"), pane), "lblWMTextPos");
  cboTextPosition = PositionBox(pane, "cboTextPosition");
  lblWMFont = Named(new QLabel(tr("Watermark Font:"), pane), "lblWMFont");
  editFont = Named(new QLineEdit(tr("Sample Text"), pane), "editFont");
  // The sample field is only a display: it changes only through the font and colour choosers and
  // the text edit.
  editFont->setReadOnly(true);
  editFont->setFocusPolicy(Qt::NoFocus);
  editFont->setMinimumHeight(40);
  btnFont = Named(new QPushButton(tr("Font..."), pane), "btnFont");
  cpbFontColor = Named(new QToolButton(pane), "cpbFontColor");
  cpbFontColor->setToolTip(tr("Text Color"));
  lblTextOpacity = Named(new QLabel(tr("Opacity:"), pane), "lblTextOpacity");
  spinTextOpacity = OpacityBox(pane, "spinTextOpacity");
  auto* fontRow = new QHBoxLayout;
  fontRow->addWidget(editFont, 1);
  fontRow->addWidget(btnFont);
  fontRow->addWidget(cpbFontColor);
  auto* grid = new QGridLayout;
  grid->addWidget(lblWMText, 0, 0);
  grid->addWidget(editWatermarkText, 0, 1);
  grid->addWidget(lblWMTextPos, 1, 0);
  grid->addWidget(cboTextPosition, 1, 1, Qt::AlignLeft);
  grid->addWidget(lblWMFont, 2, 0);
  grid->addLayout(fontRow, 2, 1);
  grid->addWidget(lblTextOpacity, 3, 0);
  grid->addWidget(spinTextOpacity, 3, 1, Qt::AlignLeft);
  auto* layout = new QVBoxLayout(pane);
  layout->addWidget(chkTextWM);
  layout->addLayout(grid);
  layout->addStretch();
  return pane;
}

QWidget* TfrmWatermark::BuildImagePane() {
  auto* pane = new QWidget;
  chkImageWM = Named(new QCheckBox(tr("Use Image Watermark"), pane), "chkImageWM");
  lblWMImage = Named(new QLabel(tr("Watermark Image:"), pane), "lblWMImage");
  editWatermarkImage = Named(new QLineEdit(pane), "editWatermarkImage");
  btnBrowseFolder = Named(new QPushButton(tr("..."), pane), "btnBrowseFolder");
  btnBrowseFolder->setToolTip(tr("Choose the watermark image"));
  lblWMImagePos = Named(new QLabel(tr("Watermark Position:"), pane), "lblWMImagePos");
  cboImagePosition = PositionBox(pane, "cboImagePosition");
  lblImageOpacity = Named(new QLabel(tr("Opacity:"), pane), "lblImageOpacity");
  spinImageOpacity = OpacityBox(pane, "spinImageOpacity");
  auto* pathRow = new QHBoxLayout;
  pathRow->addWidget(editWatermarkImage, 1);
  pathRow->addWidget(btnBrowseFolder);
  auto* grid = new QGridLayout;
  grid->addWidget(lblWMImage, 0, 0);
  grid->addLayout(pathRow, 0, 1);
  grid->addWidget(lblWMImagePos, 1, 0);
  grid->addWidget(cboImagePosition, 1, 1, Qt::AlignLeft);
  grid->addWidget(lblImageOpacity, 2, 0);
  grid->addWidget(spinImageOpacity, 2, 1, Qt::AlignLeft);
  auto* layout = new QVBoxLayout(pane);
  layout->addWidget(chkImageWM);
  layout->addLayout(grid);
  layout->addStretch();
  return pane;
}

QWidget* TfrmWatermark::BuildPreviewPane() {
  auto* pane = new QWidget;
  imgPreview = Named(new TImageView(pane), "imgPreview");
  btnPreviewFirst = Named(new QPushButton(tr("   Preview First Image..."), pane), "btnPreviewFirst");
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(btnPreviewFirst);
  auto* layout = new QVBoxLayout(pane);
  layout->addWidget(imgPreview, 1);
  layout->addLayout(row);
  return pane;
}

void TfrmWatermark::ConnectControls() {
  connect(chkTextWM, &QCheckBox::toggled, this, &TfrmWatermark::chkTextWMClick);
  connect(chkImageWM, &QCheckBox::toggled, this, &TfrmWatermark::chkImageWMClick);
  connect(editWatermarkText, &QLineEdit::textChanged, this, &TfrmWatermark::editWatermarkTextChange);
  // These controls only affect the picture; their values are read back in Values when drawing.
  connect(editWatermarkImage, &QLineEdit::textChanged, this, &TfrmWatermark::DrawPreview);
  connect(cboTextPosition, &QComboBox::currentIndexChanged, this, &TfrmWatermark::DrawPreview);
  connect(cboImagePosition, &QComboBox::currentIndexChanged, this, &TfrmWatermark::DrawPreview);
  connect(spinTextOpacity, &QSpinBox::valueChanged, this, &TfrmWatermark::DrawPreview);
  connect(spinImageOpacity, &QSpinBox::valueChanged, this, &TfrmWatermark::DrawPreview);
  connect(btnFont, &QPushButton::clicked, this, &TfrmWatermark::btnFontClick);
  connect(cpbFontColor, &QToolButton::clicked, this, &TfrmWatermark::cpbFontColorClick);
  connect(btnBrowseFolder, &QPushButton::clicked, this, &TfrmWatermark::btnBrowseFolderClick);
  connect(btnPreviewFirst, &QPushButton::clicked, this, &TfrmWatermark::btnPreviewFirstClick);
  // A double-click on the preview opens the same full-size window as the button.
  connect(imgPreview, &TImageView::DoubleClicked, this, &TfrmWatermark::btnPreviewFirstClick);
  connect(btnOk, &QPushButton::clicked, this, &TfrmWatermark::btnOkClick);
  connect(btnCancel, &QPushButton::clicked, this, &TfrmWatermark::btnCancelClick);
}

void TfrmWatermark::SetValues(const TImgSettings& s) {
  // The previous flag is restored afterwards, so a call made from the constructor leaves loading_
  // true until the first show.
  const bool wasLoading = loading_;
  loading_ = true;
  values_ = s;
  chkTextWM->setChecked(s.UseTextWatermark);
  chkImageWM->setChecked(s.UseImageWatermark);
  // The slots are called directly because setChecked emits toggled only on a change, and the
  // enabled states must match even when the box was already in that state.
  chkTextWMClick();
  chkImageWMClick();
  editWatermarkText->setText(Q(s.WatermarkText));
  editWatermarkImage->setText(QPath(s.WatermarkImage));
  // A stored position outside the seven items is clamped to the nearest one, so 9 shows Bottom
  // Right and -1 shows Top Left.
  cboTextPosition->setCurrentIndex(std::clamp(static_cast<int>(s.TextPosition), 0, 6));
  cboImagePosition->setCurrentIndex(std::clamp(static_cast<int>(s.ImagePosition), 0, 6));
  spinTextOpacity->setValue(s.TextOpacity);
  spinImageOpacity->setValue(s.ImageOpacity);
  QFont font(Q(s.TextFontName));
  // A stored size of 0 or less becomes 1, because QFont needs a positive point size.
  font.setPointSize(std::max(1, s.TextFontSize));
  font.setBold(s.TextFontBold);
  font.setItalic(s.TextFontItalics);
  font.setUnderline(s.TextFontUnderline);
  SetSampleFont(font, FromStored(s.TextFontColor));
  loading_ = wasLoading;
  // This draws only when loading_ is false, that is, when SetValues is called after the dialog has
  // been shown.
  DrawPreview();
}

TImgSettings TfrmWatermark::Values() const {
  // Starting from values_ hands the fields that are not watermark fields back exactly as SetValues
  // received them.
  TImgSettings s = values_;
  s.UseTextWatermark = chkTextWM->isChecked();
  s.UseImageWatermark = chkImageWM->isChecked();
  s.WatermarkText = S(editWatermarkText->text());
  s.WatermarkImage = SPath(editWatermarkImage->text());
  s.TextPosition = static_cast<TWatermarkPosition>(cboTextPosition->currentIndex());
  s.ImagePosition = static_cast<TWatermarkPosition>(cboImagePosition->currentIndex());
  s.TextOpacity = spinTextOpacity->value();
  s.ImageOpacity = spinImageOpacity->value();
  const QFont font = editFont->font();
  s.TextFontName = S(font.family());
  // pointSize() is -1 for a font sized in pixels, and the stored size is then kept.
  if (font.pointSize() > 0) s.TextFontSize = font.pointSize();
  s.TextFontBold = font.bold();
  s.TextFontItalics = font.italic();
  s.TextFontUnderline = font.underline();
  // The colour comes from fontColor_, the value the chooser last set, not from the sample's
  // palette.
  s.TextFontColor = ToStored(fontColor_);
  return s;
}

void TfrmWatermark::SetSampleFont(const QFont& font, const QColor& color) {
  editFont->setFont(font);
  fontColor_ = color;
  QPalette pal = editFont->palette();
  // The sample's background takes the Button colour and its text takes the watermark colour, so it
  // shows the font as it will be drawn.
  pal.setColor(QPalette::Base, pal.color(QPalette::Button));
  pal.setColor(QPalette::Text, color);
  editFont->setPalette(pal);
  cpbFontColor->setIcon(ColorSwatch(color));
}

void TfrmWatermark::SetBackground(const TImageComponent& converted, const QString& error) {
  // The bitmap and alpha are copied so that every redraw can start again from the unwatermarked
  // picture.
  background_ = converted.Bitmap();
  backgroundAlpha_ = converted.Alpha();
  backgroundError_ = error;
  DrawPreview();
}

void TfrmWatermark::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The first show ends the loading phase and draws the preview once with the filled-in controls.
  if (loading_) {
    loading_ = false;
    DrawPreview();
  }
}

void TfrmWatermark::chkTextWMClick() {
  const bool on = chkTextWM->isChecked();
  // Disabling and enabling these controls has no effect on the stored values; a disabled text
  // watermark is only left out of the drawing.
  for (QWidget* w : std::initializer_list<QWidget*>{lblWMText, editWatermarkText, lblWMTextPos, cboTextPosition,
                                                    lblWMFont, editFont, btnFont, cpbFontColor, lblTextOpacity,
                                                    spinTextOpacity})
    w->setEnabled(on);
  DrawPreview();
}

void TfrmWatermark::chkImageWMClick() {
  const bool on = chkImageWM->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{lblWMImage, lblWMImagePos, editWatermarkImage, cboImagePosition,
                                                    btnBrowseFolder, lblImageOpacity, spinImageOpacity})
    w->setEnabled(on);
  DrawPreview();
}

void TfrmWatermark::editWatermarkTextChange() {
  // Without a text the sample still shows the font: upper and lower case,
  // with letters that rise and descend.
  const QString text = editWatermarkText->text();
  // For example, clearing the text makes the sample show AaBbYyZz.
  editFont->setText(text.isEmpty() ? QStringLiteral("AaBbYyZz") : text);
  editFont->setCursorPosition(0);  // a long sample shows its start
  DrawPreview();
}

void TfrmWatermark::btnFontClick() {
  if (auto font = ChooseFont(this, editFont->font())) {
    // The current colour is kept; only the font changes.
    SetSampleFont(*font, fontColor_);
    DrawPreview();
  }
}

void TfrmWatermark::cpbFontColorClick() {
  if (auto color = ChooseColor(this, fontColor_)) {
    SetSampleFont(editFont->font(), *color);
    DrawPreview();
  }
}

void TfrmWatermark::btnBrowseFolderClick() {
  const std::filesystem::path current(SPath(editWatermarkImage->text()));
  std::error_code ec;
  // The chooser starts in the folder of the current path only when that folder exists. Otherwise
  // the empty start leaves the choice to the dialog. The error_code overload keeps a bad path from
  // throwing.
  const QString start = std::filesystem::is_directory(current.parent_path(), ec) ? QPath(current.parent_path()) : QString();
  if (auto file = ChooseImage(this, start)) editWatermarkImage->setText(*file);
}

void TfrmWatermark::DrawPreview() {
  // Nothing is drawn while the controls are being filled.
  if (loading_) return;
  TImageComponent& work = preview_.Work;
  // With no background, the work bitmap is cleared so that PreviewBitmap reports nothing, and the
  // view shows why there is no picture.
  if (background_.Empty()) {
    work.Bitmap().Clear();
    imgPreview->SetMessage(backgroundError_);
    return;
  }
  // Copying the background anew each time keeps watermarks from piling up over earlier drawings.
  work.Bitmap() = background_;
  work.Alpha() = backgroundAlpha_;
  const TImgSettings s = Values();
  if (s.UseTextWatermark) DrawTextWatermark(work, s, preview_.Text);
  // The image watermark is drawn only when its path names an existing regular file.
  if (s.UseImageWatermark && IsRegularFile(s.WatermarkImage)) {
    // While editing, a missing or unreadable picture is simply left out.
    TWorkObserver quiet;
    DrawImageWatermark(work, preview_.Picture, s, quiet);
  }
  imgPreview->SetImage(ToQImage(work.Bitmap(), &work.Alpha()));
}

void TfrmWatermark::btnPreviewFirstClick() {
  // A null view image makes the preview window show the view's message instead.
  TfrmPreview::ShowPicture(this, imgPreview->Image(), imgPreview->Message());
}

void TfrmWatermark::btnOkClick() {
  // Only an enabled image watermark is checked. On failure the dialog stays open so the path can
  // be corrected.
  if (chkImageWM->isChecked() && !IsRegularFile(SPath(editWatermarkImage->text()))) {
    prompter_.ShowMessage("File Not Found",
                          "The image file specified for the watermark could not be found.\r\n\r\n"
                          "Please check the image path.",
                          PromptIcon::Warning);
    return;
  }
  accept();
}

void TfrmWatermark::btnCancelClick() { reject(); }

}  // namespace pictaro::gui
