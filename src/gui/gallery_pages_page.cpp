// The gallery wizard's step 1: page style, page names and the two tabs.
#include "gui/gallery_pages_page.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/gallery/gallery_wizard_model.h"
#include "gui/gallery_controls.h"
#include "gui/gallery_image_tab.h"
#include "gui/gallery_table_tab.h"
#include "gui/qt_text.h"

namespace pictaro::gui {

// Builds step 1's controls, then the two property tabs, and lays them out. The combo's index
// change drives enabling through cboPageStyleChange.
TGalleryPagesPage::TGalleryPagesPage(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("pnlStepOne"));
  cboPageStyle = NamedList(this, "cboPageStyle", GalleryPageStyleItems());
  editPagePrefix = Named(new QLineEdit(this), "editPagePrefix");
  // QLineEdit's maximum length cuts off both typing and text set by Load beyond
  // kGalleryTextMaxLength.
  editPagePrefix->setMaxLength(kGalleryTextMaxLength);
  cboExtension = NamedList(this, "cboExtension", GalleryExtensionItems());
  editWebsite = Named(new QLineEdit(this), "editWebsite");
  editWebsite->setMaxLength(kGalleryTextMaxLength);
  tabStepOne = Named(new QTabWidget(this), "tabStepOne");
  // The tabs are built before they are added, as the focus chain has always run.
  imageTab_ = new TGalleryImageTab;
  // addTab reparents each tab to tabStepOne, which then owns and deletes it.
  tabStepOne->addTab(imageTab_, tr("Image Properties"));
  tableTab_ = new TGalleryTableTab;
  tabStepOne->addTab(tableTab_, tr("Table Properties"));

  auto* name = new QHBoxLayout;
  name->addWidget(editPagePrefix, 1);
  name->addWidget(cboExtension);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* style = new QHBoxLayout;
  style->addWidget(BuddyLabel(this, tr("Page &Style:"), cboPageStyle));
  style->addWidget(cboPageStyle);
  style->addStretch(1);
  layout->addLayout(style);
  layout->addWidget(BuddyLabel(this, tr("Choose a &Name for your Thumbnail Page(s):"), editPagePrefix));
  layout->addLayout(name);
  layout->addWidget(BuddyLabel(this, tr("Your Website &URL:"), editWebsite));
  layout->addWidget(editWebsite);
  layout->addWidget(tabStepOne, 1);

  // currentIndexChanged fires only when the index actually changes. This is why Load also calls
  // UpdateStyleControls itself.
  connect(cboPageStyle, &QComboBox::currentIndexChanged, this, &TGalleryPagesPage::cboPageStyleChange);
}

// The style is set first, the tabs are loaded next, and UpdateStyleControls runs last. This order
// lets the tabs apply the loaded style to the values they have just loaded.
void TGalleryPagesPage::Load(const GallerySettings& s) {
  SetListIndex(cboPageStyle, s.PageStyle);
  editPagePrefix->setText(Q(s.PageNamePrefix));
  SetListIndex(cboExtension, s.Extension);
  editWebsite->setText(Q(s.Homepage));
  imageTab_->Load(s);
  tableTab_->Load(s);
  // The loaded format under the loaded style (a GIF under Modern shows as JPEG).
  UpdateStyleControls();
}

// The combo indices are stored as they stand, as indexes into their item lists.
void TGalleryPagesPage::Save(GallerySettings& s) const {
  s.PageStyle = cboPageStyle->currentIndex();
  s.PageNamePrefix = S(editPagePrefix->text());
  s.Extension = cboExtension->currentIndex();
  s.Homepage = S(editWebsite->text());
  imageTab_->Save(s);
  tableTab_->Save(s);
}

int TGalleryPagesPage::PageStyle() const { return cboPageStyle->currentIndex(); }

// Only the website field is enabled here. Each tab decides for itself which of its controls the
// style allows.
void TGalleryPagesPage::UpdateStyleControls() {
  const int style = PageStyle();
  editWebsite->setEnabled(GalleryStyleControls(style).ClassicOnly);
  imageTab_->SetPageStyle(style);
  tableTab_->SetPageStyle(style);
}

// Controls are updated before the signal, so the window sees this page already settled for the new
// style.
void TGalleryPagesPage::cboPageStyleChange() {
  UpdateStyleControls();
  emit PageStyleChanged(PageStyle());
}

}  // namespace pictaro::gui
