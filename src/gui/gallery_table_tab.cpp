// The gallery wizard's "Table Properties" tab.
#include "gui/gallery_table_tab.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>

#include "core/gallery/gallery_wizard_model.h"
#include "gui/color_picker_button.h"
#include "gui/gallery_controls.h"

namespace pictaro::gui {

// Rows and columns range over 1..200, padding over 0..200 and border over 0..10. QSpinBox clamps
// anything set outside its range, so loading 500 columns shows 200.
TGalleryTableTab::TGalleryTableTab(QWidget* parent) : QWidget(parent) {
  cboTblAlign = NamedList(this, "cboTblAlign", GalleryAlignItems());
  spinRows = NamedSpin(this, "spinRows", 1, 200);
  spinCols = NamedSpin(this, "spinCols", 1, 200);
  spinPadding = NamedSpin(this, "spinPadding", 0, 200);
  spinBorder = NamedSpin(this, "spinBorder", 0, 10);
  // The caption passed here is what the "None" state compares against. SetTableColor shows it for
  // kColorNone and clears it for a real colour.
  cpbBorderColor = Named(new TColorPickerButton(tr("None"), this), "cpbBorderColor");
  cpbBackGround = Named(new TColorPickerButton(tr("None"), this), "cpbBackGround");

  auto* g = new QGridLayout(this);
  g->addWidget(BuddyLabel(this, tr("&Alignment"), cboTblAlign), 0, 0);
  g->addWidget(cboTblAlign, 0, 1);
  g->addWidget(BuddyLabel(this, tr("Number of &Rows"), spinRows), 1, 0);
  g->addWidget(spinRows, 1, 1);
  g->addWidget(BuddyLabel(this, tr("Number of &Columns"), spinCols), 2, 0);
  g->addWidget(spinCols, 2, 1);
  g->addWidget(BuddyLabel(this, tr("&Padding"), spinPadding), 0, 3);
  g->addWidget(spinPadding, 0, 4);
  g->addWidget(BuddyLabel(this, tr("Border &Size"), spinBorder), 1, 3);
  g->addWidget(spinBorder, 1, 4);
  g->addWidget(new QLabel(tr("Table Border Color"), this), 2, 3);
  g->addWidget(cpbBorderColor, 2, 4);
  g->addWidget(new QLabel(tr("Table Background Color"), this), 3, 3);
  g->addWidget(cpbBackGround, 3, 4);
  // Column 2 is an empty gap of at least 24 pixels between the two halves. Column 5 and row 4 take
  // the spare space, keeping the controls at the top left.
  g->setColumnMinimumWidth(2, 24);
  g->setColumnStretch(5, 1);
  g->setRowStretch(4, 1);

  // Choosing a colour clears the "None" caption, so Save reads the colour. The picker's default
  // choice puts "None" back.
  connect(cpbBorderColor, &TColorPickerButton::Change, this, &TGalleryTableTab::cpbBorderColorChange);
  connect(cpbBackGround, &TColorPickerButton::Change, this, &TGalleryTableTab::cpbBackGroundChange);
  connect(cpbBorderColor, &TColorPickerButton::DefaultSelect, this, &TGalleryTableTab::cpbBorderColorDefaultSelect);
  connect(cpbBackGround, &TColorPickerButton::DefaultSelect, this, &TGalleryTableTab::cpbBackGroundDefaultSelect);
}

// Spin values pass through each spin box's range, and the two colours go through SetTableColor so
// kColorNone shows as "None".
void TGalleryTableTab::Load(const GallerySettings& s) {
  spinCols->setValue(s.TableCols);
  spinRows->setValue(s.TableRows);
  spinBorder->setValue(s.TableBorder);
  SetTableColor(cpbBackGround, s.BackgroundColor);
  SetTableColor(cpbBorderColor, s.BorderColor);
  SetListIndex(cboTblAlign, s.Align);
  spinPadding->setValue(s.CellPadding);
}

void TGalleryTableTab::Save(GallerySettings& s) const {
  // "None" is recognised by the caption, not by the colour. A button showing its default caption
  // saves kColorNone; otherwise its colour is saved, so the palette colour shown under "None" is
  // never stored.
  auto tableColor = [](const TColorPickerButton* p) {
    return p->Caption() == p->DefaultCaption() ? kColorNone : p->ColorValue();
  };
  s.TableCols = spinCols->value();
  s.TableRows = spinRows->value();
  s.TableBorder = spinBorder->value();
  s.BackgroundColor = tableColor(cpbBackGround);
  s.BorderColor = tableColor(cpbBorderColor);
  s.Align = cboTblAlign->currentIndex();
  s.CellPadding = spinPadding->value();
}

// Rows and columns stay enabled under every style; only the listed five follow ClassicOnly.
void TGalleryTableTab::SetPageStyle(int pageStyle) {
  const TGalleryStyleControls c = GalleryStyleControls(pageStyle);
  for (QWidget* w :
       std::initializer_list<QWidget*>{cboTblAlign, spinPadding, spinBorder, cpbBorderColor, cpbBackGround})
    w->setEnabled(c.ClassicOnly);
}

// For kColorNone the button takes the palette's button colour and its default caption, so it looks
// blank with "None" on it. Any other value shows that colour with no caption.
void TGalleryTableTab::SetTableColor(TColorPickerButton* picker, int value) {
  if (value == kColorNone) {
    picker->SetColor(palette().color(QPalette::Button));
    picker->SetCaption(picker->DefaultCaption());
  } else {
    picker->SetColor(ColorFromRgbInt(value));
    picker->SetCaption({});
  }
}

// Picking a colour leaves the "None" state by clearing the caption, which Save then reads as a
// real colour.
void TGalleryTableTab::cpbBorderColorChange() { cpbBorderColor->SetCaption({}); }

void TGalleryTableTab::cpbBackGroundChange() { cpbBackGround->SetCaption({}); }

void TGalleryTableTab::cpbBorderColorDefaultSelect() { SetTableColor(cpbBorderColor, kColorNone); }

void TGalleryTableTab::cpbBackGroundDefaultSelect() { SetTableColor(cpbBackGround, kColorNone); }

}  // namespace pictaro::gui
