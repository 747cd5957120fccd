/*
 * Builds the second wizard page: a format combo and quality slider on top, then tabs for output
 * size, colour depth and camera photo handling. Load copies one TImgSettings record into the
 * controls and Save copies them back. UpdateControls works out which controls to enable by saving
 * the shown values into a scratch record and asking SizePageControls for the state of each control
 * group. Changes to the format, size choice, colour depth or metadata box rerun UpdateControls,
 * and a format change also emits OutputFormatChanged. Combo indexes and button ids are cast
 * straight to and from enum numbers, so item lists and enums must stay in the same order.
 */
#include "gui/size_page.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <vector>
#include <utility>

#include "core/batch/batch_wizard_model.h"
#include "gui/qt_text.h"
#include "gui/widget_name.h"

namespace pictaro::gui {
namespace {

// Names the button and adds it to the group under `id`, the number grpSize->checkedId() or
// grpColor->checkedId() later returns for it.
QRadioButton* Radio(QWidget* parent, const char* name, const QString& text, QButtonGroup* group, int id) {
  auto* r = Named(new QRadioButton(text, parent), name);
  group->addButton(r, id);
  return r;
}

// The output format list holds the formats in ImgFormat order, the filter
// list the filters in ImgFilter order.
TImgFormat FormatAt(int index) { return static_cast<TImgFormat>(index); }
// Plain casts with no range check: the combo's items must follow the enum with no gaps, or Load
// and Save would pick the wrong format or filter.
int IndexOf(TImgFormat format) { return static_cast<int>(format); }
TImgFilter FilterAt(int index) { return static_cast<TImgFilter>(index); }
int IndexOf(TImgFilter filter) { return static_cast<int>(filter); }
// The size buttons' ids are the ImgResize numbers.
TImgResize ResizeOf(int id) { return static_cast<TImgResize>(id); }
// Size buttons are registered under this number, and Save turns grpSize->checkedId() back into a
// TImgResize with ResizeOf.
int IdOf(TImgResize resize) { return static_cast<int>(resize); }

// Lets the size buttons pass their TImgResize value directly, so each button's id is its resize
// number.
QRadioButton* Radio(QWidget* parent, const char* name, const QString& text, QButtonGroup* group, TImgResize resize) {
  return Radio(parent, name, text, group, IdOf(resize));
}

}  // namespace

// Builds every control first, then connects the signals, then sets the defaults, so each default
// goes through the same enabling path as a user's click.
TSizePage::TSizePage(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("pnlSize"));
  auto* top = new QGridLayout;
  cboOutputFormat = Named(new QComboBox(this), "cboOutputFormat");
  for (const char* item : OutputFormatItems()) cboOutputFormat->addItem(QString::fromLatin1(item));
  top->addWidget(new QLabel(tr("Output Format:"), this), 0, 0);
  top->addWidget(cboOutputFormat, 0, 1, 1, 2);
  lblQuality1 = Named(new QLabel(tr("Output Quality:"), this), "lblQuality1");
  tbQuality = Named(new QSlider(Qt::Horizontal, this), "tbQuality");
  // Quality runs from 1 to 100; tbQualityChange shows it as a percentage.
  tbQuality->setRange(1, 100);
  tbQuality->setTickInterval(5);
  tbQuality->setTickPosition(QSlider::TicksBelow);
  lblQuality3 = Named(new QLabel(this), "lblQuality3");
  lblQuality3->setMinimumWidth(40);
  top->addWidget(lblQuality1, 1, 0);
  top->addWidget(tbQuality, 1, 1);
  top->addWidget(lblQuality3, 1, 2);
  top->setColumnStretch(1, 1);

  tabSize = Named(new QTabWidget(this), "tabSize");

  auto* sizeTab = new QWidget;
  grpSize = new QButtonGroup(this);
  auto* radios = new QVBoxLayout;
  // The screen sizes appear only in the labels; what reaches the record is the TImgResize id given
  // here.
  rbSmall = Radio(sizeTab, "rbSmall", tr("Small - Fits a 640 x 480 screen"), grpSize, TImgResize::Small);
  rbMedium = Radio(sizeTab, "rbMedium", tr("Medium - Fits a 800 x 600 screen"), grpSize, TImgResize::Medium);
  rbLarge = Radio(sizeTab, "rbLarge", tr("Large - Fits a 1024 x 768 screen"), grpSize, TImgResize::Large);
  rbHandheld = Radio(sizeTab, "rbHandheld", tr("Handheld - Fits a 240 x 320 screen"), grpSize, TImgResize::Handheld);
  rbCustom = Radio(sizeTab, "rbCustom", tr("Custom Size"), grpSize, TImgResize::Custom);
  rbDoNotResize = Radio(sizeTab, "rbDoNotResize", tr("Do Not Resize"), grpSize, TImgResize::None);
  for (QRadioButton* r : {rbSmall, rbMedium, rbLarge, rbHandheld, rbCustom, rbDoNotResize}) radios->addWidget(r);
  radios->addStretch();
  auto* custom = new QGridLayout;
  lblW = Named(new QLabel(tr("Max Width (pixels)"), sizeTab), "lblW");
  lblH = Named(new QLabel(tr("Max Height (pixels)"), sizeTab), "lblH");
  spinWidth = Named(new QSpinBox(sizeTab), "spinWidth");
  spinHeight = Named(new QSpinBox(sizeTab), "spinHeight");
  // Both box sides are kept between 1 and 20000 pixels; the starting box is 640 x 480.
  for (QSpinBox* spin : {spinWidth, spinHeight}) spin->setRange(1, 20000);
  spinWidth->setValue(640);
  spinHeight->setValue(480);
  chkAspect = Named(new QCheckBox(tr("Maintain original image proportions"), sizeTab), "chkAspect");
  chkOnlySmaller = Named(new QCheckBox(tr("Make images smaller but not larger"), sizeTab), "chkOnlySmaller");
  custom->addWidget(lblW, 0, 0);
  custom->addWidget(spinWidth, 0, 1);
  custom->addWidget(lblH, 1, 0);
  custom->addWidget(spinHeight, 1, 1);
  custom->addWidget(chkAspect, 2, 0, 1, 2);
  // The stretch in row 3 pushes the "smaller only" box and the filter choice to the bottom of the
  // tab.
  custom->setRowStretch(3, 1);
  custom->addWidget(chkOnlySmaller, 4, 0, 1, 2);
  lblImgFilter = Named(new QLabel(tr("Resampling Filter:"), sizeTab), "lblImgFilter");
  cboImgFilter = Named(new QComboBox(sizeTab), "cboImgFilter");
  for (const char* item : ImgFilterItems()) cboImgFilter->addItem(QString::fromLatin1(item));
  lblImgFilter->setBuddy(cboImgFilter);
  custom->addWidget(lblImgFilter, 5, 0);
  custom->addWidget(cboImgFilter, 5, 1);
  auto* sizeLayout = new QHBoxLayout(sizeTab);
  sizeLayout->addLayout(radios);
  sizeLayout->addLayout(custom);
  tabSize->addTab(sizeTab, tr("Output Image Size"));

  auto* colorTab = new QWidget;
  grpColor = new QButtonGroup(this);
  auto* colors = new QGridLayout(colorTab);
  chkColorDepth = Named(new QCheckBox(tr("Change Color Depth"), colorTab), "chkColorDepth");
  colors->addWidget(chkColorDepth, 0, 0, 1, 3);
  // Ids 1 to 6 are used as TColorDepth numbers: Save casts checkedId() to TColorDepth, and Load
  // looks a button up by the depth's number.
  optColor24bit = Radio(colorTab, "optColor24bit", tr("16.7 million colors (24 bit)"), grpColor, 1);
  optColor8bit = Radio(colorTab, "optColor8bit", tr("256 colors (8 bit)"), grpColor, 2);
  optColor4bit = Radio(colorTab, "optColor4bit", tr("16 colors (4 bit)"), grpColor, 3);
  optColor1bitOrdered = Radio(colorTab, "optColor1bitOrdered", tr("2 colors (1 bit - Ordered)"), grpColor, 4);
  optColor1bitThreshold = Radio(colorTab, "optColor1bitThreshold", tr("2 colors (1 bit - Threshold)"), grpColor, 5);
  optColorCustom = Radio(colorTab, "optColorCustom", tr("Custom:"), grpColor, 6);
  int row = 1;
  for (QRadioButton* r : {optColor24bit, optColor8bit, optColor4bit, optColor1bitOrdered, optColor1bitThreshold})
    colors->addWidget(r, row++, 0, 1, 3);
  spinColor = Named(new QSpinBox(colorTab), "spinColor");
  spinColor->setRange(2, 16700000);  // at most 8 digits
  spinColor->setValue(16000);
  lblColors = Named(new QLabel(tr("colors"), colorTab), "lblColors");
  colors->addWidget(optColorCustom, row, 0);
  colors->addWidget(spinColor, row, 1);
  colors->addWidget(lblColors, row, 2);
  colors->setColumnStretch(3, 1);
  // The stretch row below the custom row keeps the colour choices at the top of the tab.
  colors->setRowStretch(row + 1, 1);
  tabSize->addTab(colorTab, tr("Output Image Color"));

  auto* photoTab = new QWidget;
  auto* photo = new QVBoxLayout(photoTab);
  chkAutoRotate = Named(new QCheckBox(tr("Rotate photos upright (camera orientation)"), photoTab), "chkAutoRotate");
  chkKeepMetadata = Named(new QCheckBox(tr("Keep photo information (Exif)"), photoTab), "chkKeepMetadata");
  chkRemoveGps = Named(new QCheckBox(tr("Remove GPS position"), photoTab), "chkRemoveGps");
  photo->addWidget(chkAutoRotate);
  photo->addSpacing(8);
  photo->addWidget(chkKeepMetadata);
  auto* gps = new QHBoxLayout;
  gps->addSpacing(20);
  gps->addWidget(chkRemoveGps);
  photo->addLayout(gps);
  photo->addSpacing(8);
  cboColorProfile = Named(new QComboBox(photoTab), "cboColorProfile");
  for (const char* item : ColorProfileItems()) cboColorProfile->addItem(QString::fromLatin1(item));
  lblColorProfile = Named(new QLabel(tr("Color profile:"), photoTab), "lblColorProfile");
  lblColorProfile->setBuddy(cboColorProfile);
  auto* profile = new QHBoxLayout;
  profile->addWidget(lblColorProfile);
  profile->addWidget(cboColorProfile);
  profile->addStretch();
  photo->addLayout(profile);
  photo->addStretch();
  tabSize->addTab(photoTab, tr("Camera Photos"));

  cboFilter = Named(new QComboBox(this), "cboFilter");
  cboFilter->addItems({tr("None"), tr("Triangle"), tr("Hermite"), tr("Bell"), tr("BSpline"), tr("Lanczos3"),
                       tr("Mitchell")});
  // Index 3 selects "Bell" in the list above; Load and Save never read or write this combo.
  cboFilter->setCurrentIndex(3);
  cboFilter->setVisible(false);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(tabSize, 1);

  // A format change can change which controls apply, such as quality, so enabling is refreshed
  // before listeners hear of the new format.
  connect(cboOutputFormat, &QComboBox::currentIndexChanged, this, [this](int index) {
    UpdateControls();
    emit OutputFormatChanged(FormatAt(index));
  });
  connect(tbQuality, &QSlider::valueChanged, this, &TSizePage::tbQualityChange);
  // idToggled fires for the button turned off as well as for the one turned on; reacting only to
  // `on` refreshes once per switch.
  connect(grpSize, &QButtonGroup::idToggled, this, [this](int, bool on) {
    if (on) UpdateControls();
  });
  connect(chkColorDepth, &QCheckBox::toggled, this, &TSizePage::UpdateControls);
  // UpdateControls takes no arguments, so Qt drops the id and checked flag; it runs for both
  // toggles of a switch.
  connect(grpColor, &QButtonGroup::idToggled, this, &TSizePage::UpdateControls);
  connect(chkKeepMetadata, &QCheckBox::toggled, this, &TSizePage::UpdateControls);
  // Each setter here fires the connections above. The final UpdateControls still runs because a
  // setter that changes nothing, such as an index already at Same, emits no signal.
  rbDoNotResize->setChecked(true);
  optColor24bit->setChecked(true);
  // The slider's value is clamped to 1 by its range without a valueChanged signal, so the
  // percentage label would stay empty without this call.
  tbQualityChange();
  chkAutoRotate->setChecked(true);
  chkKeepMetadata->setChecked(true);
  cboOutputFormat->setCurrentIndex(IndexOf(TImgFormat::Same));
  UpdateControls();
}

// The format is set first because FormatQuality reads the quality stored for that format. The
// signals fired while loading run UpdateControls on half-loaded values; the call at the end uses
// the complete set.
void TSizePage::Load(const TImgSettings& s) {
  cboOutputFormat->setCurrentIndex(IndexOf(s.ImgFormat));
  tbQuality->setValue(FormatQuality(s, s.ImgFormat));
  // Refreshes the label even when the slider already held this value and emitted nothing.
  tbQualityChange();
  // A resize value with no button leaves the previous size choice checked.
  if (QAbstractButton* b = grpSize->button(IdOf(s.ImgResize))) b->setChecked(true);
  chkAspect->setChecked(s.ImgAspect);
  spinWidth->setValue(s.ImgWidth);
  spinHeight->setValue(s.ImgHeight);
  chkOnlySmaller->setChecked(s.ImgOnlySmaller);
  // A filter for which IsListed is false is shown as Bell, so the combo never gets an index
  // outside its items.
  cboImgFilter->setCurrentIndex(IndexOf(IsListed(s.ImgFilter) ? s.ImgFilter : TImgFilter::Bell));
  chkColorDepth->setChecked(s.ImgColors != TColorDepth::Same);
  // Same has no button, so a record that keeps the depth checks 24 bit. Turning the depth box on
  // then starts from 24 bit.
  QAbstractButton* color = grpColor->button(static_cast<int>(s.ImgColors));
  (color ? color : optColor24bit)->setChecked(true);
  spinColor->setValue(s.ImgCustomColors);
  chkAutoRotate->setChecked(s.ImgAutoRotate);
  // The three metadata rules map onto two boxes: Strip unchecks both, NoGps checks both, and Keep
  // checks only "keep".
  chkKeepMetadata->setChecked(s.KeepMetadata != TMetadataRule::Strip);
  chkRemoveGps->setChecked(s.KeepMetadata == TMetadataRule::NoGps);
  // The combo index is the TColorProfileRule number, matching the order of ColorProfileItems.
  cboColorProfile->setCurrentIndex(static_cast<int>(s.ColorProfile));
  UpdateControls();
}

void TSizePage::Save(TImgSettings& s) const {
  s.ImgFormat = OutputFormat();
  // The slider sets the quality of the chosen format: WebP and AVIF have their own.
  SetFormatQuality(s, s.ImgFormat, tbQuality->value());
  // The size group is exclusive and one button is checked at construction, so checkedId() is one
  // of the TImgResize ids given in the constructor.
  s.ImgResize = ResizeOf(grpSize->checkedId());
  s.ImgHeight = spinHeight->value();
  s.ImgWidth = spinWidth->value();
  s.ImgAspect = chkAspect->isChecked();
  s.ImgOnlySmaller = chkOnlySmaller->isChecked();
  s.ImgFilter = FilterAt(cboImgFilter->currentIndex());
  // With the depth box off the record gets Same whatever radio is checked; otherwise the checked
  // radio's id is the depth.
  s.ImgColors = chkColorDepth->isChecked() ? static_cast<TColorDepth>(grpColor->checkedId()) : TColorDepth::Same;
  // The custom count is written only when it applies, so other choices keep the count already in
  // the record.
  if (chkColorDepth->isChecked() && optColorCustom->isChecked()) s.ImgCustomColors = spinColor->value();
  s.ImgAutoRotate = chkAutoRotate->isChecked();
  // The GPS box counts only while metadata is kept. For example, "keep" unchecked with GPS checked
  // still gives Strip.
  s.KeepMetadata = !chkKeepMetadata->isChecked() ? TMetadataRule::Strip
                   : chkRemoveGps->isChecked()    ? TMetadataRule::NoGps
                                                  : TMetadataRule::Keep;
  s.ColorProfile = static_cast<TColorProfileRule>(cboColorProfile->currentIndex());
}

TImgFormat TSizePage::OutputFormat() const { return FormatAt(cboOutputFormat->currentIndex()); }

void TSizePage::UpdateControls() {
  // The scratch record starts from TImgSettings defaults, and Save writes every field the rules
  // read except ImgCustomColors, which it writes only for a custom count.
  TImgSettings edited;
  Save(edited);
  const TSizePageControls c = SizePageControls(edited);
  // Controls not listed here are never disabled by this method: the format combo, size radios,
  // depth box, the two photo boxes and the colour profile combo.
  const std::pair<const TControlState*, std::vector<QWidget*>> rules[] = {
      {&c.Quality, {lblQuality1, lblQuality3, tbQuality}},
      {&c.CustomBox, {lblW, lblH, spinWidth, spinHeight, chkAspect}},
      {&c.ResizeOptions, {chkOnlySmaller, lblImgFilter, cboImgFilter}},
      {&c.ColorDepths, {optColor24bit, optColor8bit, optColor4bit, optColor1bitOrdered, optColor1bitThreshold,
                        optColorCustom}},
      {&c.CustomColors, {spinColor, lblColors}},
      {&c.RemoveGps, {chkRemoveGps}},
  };
  for (const auto& [state, widgets] : rules)
    for (QWidget* w : widgets) w->setEnabled(state->Enabled);
}

// A slider value of 85, for example, shows "85%".
void TSizePage::tbQualityChange() { lblQuality3->setText(QString::number(tbQuality->value()) + QLatin1Char('%')); }

}  // namespace pictaro::gui
