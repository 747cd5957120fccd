// The gallery wizard's "Image Properties" tab.
#include "gui/gallery_image_tab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>
#include <QStandardItemModel>

#include "core/gallery/gallery_wizard_model.h"
#include "gui/gallery_controls.h"
#include "gui/qt_text.h"

namespace pictaro::gui {

// Each control gets its object name; the grid then puts size, alignment, format and the lowercase
// check in the left columns, the caption and link checks with the target on the right, and the
// smaller-originals group below.
TGalleryImageTab::TGalleryImageTab(QWidget* parent) : QWidget(parent) {
  spinWidth = NamedSpin(this, "spinWidth", 10, 1000);
  cboImageAlignment = NamedList(this, "cboImageAlignment", GalleryImageAlignItems());
  cboImageFormat = NamedList(this, "cboImageFormat", GalleryFormatItems());
  chkImageName = Named(new QCheckBox(tr("Show Image File Names"), this), "chkImageName");
  chkImageSize = Named(new QCheckBox(tr("Show Image Size"), this), "chkImageSize");
  chkImageDimensions = Named(new QCheckBox(tr("Show Image Dimensions"), this), "chkImageDimensions");
  chkShowPhotoData = Named(new QCheckBox(tr("Show Date, Camera and Exposure"), this), "chkShowPhotoData");
  chkLink = Named(new QCheckBox(tr("Link to Full Size Images"), this), "chkLink");
  cboTarget = NamedList(this, "cboTarget", GalleryTargetItems());
  // The target list is editable so a target not among its items can be typed; Load and Save use
  // its text, not its index.
  cboTarget->setEditable(true);
  // The two labels kept as members are the ones UpdateLinkControls enables and disables together
  // with their controls.
  lblTarget = Named(BuddyLabel(this, tr("Target"), cboTarget), "lblTarget");
  chkLowercase = Named(new QCheckBox(tr("Use Lowercase File Names"), this), "chkLowercase");
  chkUseSmallerOriginals =
      Named(new QCheckBox(tr("Create Smaller versions of originals"), this), "chkUseSmallerOriginals");
  spinOrgWidth = NamedSpin(this, "spinOrgWidth", 10, 1000);
  lblOrgWidth = Named(BuddyLabel(this, tr("Image &Width"), spinOrgWidth), "lblOrgWidth");
  lblOrgPixels = Named(new QLabel(tr("pixels"), this), "lblOrgPixels");

  auto* g = new QGridLayout(this);
  g->addWidget(BuddyLabel(this, tr("Image &Width"), spinWidth), 0, 0);
  g->addWidget(spinWidth, 0, 1);
  g->addWidget(new QLabel(tr("pixels"), this), 0, 2);
  g->addWidget(BuddyLabel(this, tr("I&mage Alignment"), cboImageAlignment), 1, 0);
  g->addWidget(cboImageAlignment, 1, 1, 1, 2);
  g->addWidget(BuddyLabel(this, tr("Image &Format"), cboImageFormat), 2, 0);
  g->addWidget(cboImageFormat, 2, 1, 1, 2);
  g->addWidget(chkImageName, 0, 3, 1, 3);
  g->addWidget(chkImageSize, 1, 3, 1, 3);
  g->addWidget(chkImageDimensions, 2, 3, 1, 3);
  g->addWidget(chkLink, 3, 3, 1, 3);
  g->addWidget(lblTarget, 4, 3);
  g->addWidget(cboTarget, 4, 4, 1, 2);
  g->addWidget(chkLowercase, 3, 0, 1, 3);
  g->addWidget(chkUseSmallerOriginals, 5, 0, 1, 6);
  g->addWidget(lblOrgWidth, 6, 0);
  g->addWidget(spinOrgWidth, 6, 1);
  g->addWidget(lblOrgPixels, 6, 2);
  g->addWidget(chkShowPhotoData, 5, 3, 1, 3);
  // Column 5 and row 7 take the spare space, so the controls stay packed at the top left as the
  // tab grows.
  g->setColumnStretch(5, 1);
  g->setRowStretch(7, 1);

  // toggled fires only when the state actually changes, so the link rules also run from Load.
  connect(chkLink, &QCheckBox::toggled, this, &TGalleryImageTab::chkLinkClick);
  connect(chkUseSmallerOriginals, &QCheckBox::toggled, this, &TGalleryImageTab::chkUseSmallerOriginalsClick);
}

void TGalleryImageTab::Load(const GallerySettings& s) {
  chkShowPhotoData->setChecked(s.ShowPhotoData);
  spinWidth->setValue(s.Width);
  // SetListIndex turns a stored index the list cannot show into the first entry.
  SetListIndex(cboImageAlignment, s.ImageAlign);
  chkLowercase->setChecked(s.Lowercase);
  chkImageName->setChecked(s.FileName);
  chkImageSize->setChecked(s.FileSize);
  chkImageDimensions->setChecked(s.FileDim);
  cboTarget->setCurrentText(Q(s.Target));
  chkLink->setChecked(s.Thumbnail);
  chkUseSmallerOriginals->setChecked(s.SmallerOrg);
  spinOrgWidth->setValue(s.OrgWidth);
  SetListIndex(cboImageFormat, s.Format);
  // Needed after loading: if the loaded checks equal the current ones, no toggled signal fires and
  // the enabled state would not be refreshed.
  UpdateLinkControls();
}

void TGalleryImageTab::Save(GallerySettings& s) const {
  s.ShowPhotoData = chkShowPhotoData->isChecked();
  s.Width = spinWidth->value();
  // List positions are saved directly as stored numbers, so the item lists must keep their stored
  // order.
  s.ImageAlign = cboImageAlignment->currentIndex();
  s.Lowercase = chkLowercase->isChecked();
  s.FileName = chkImageName->isChecked();
  s.FileSize = chkImageSize->isChecked();
  s.FileDim = chkImageDimensions->isChecked();
  s.Target = S(cboTarget->currentText());
  s.Thumbnail = chkLink->isChecked();
  s.SmallerOrg = chkUseSmallerOriginals->isChecked();
  s.OrgWidth = spinOrgWidth->value();
  s.Format = cboImageFormat->currentIndex();
}

void TGalleryImageTab::SetPageStyle(int pageStyle) {
  // The page style is the stored number of the style, passed in by the page that owns the style
  // list.
  const TGalleryStyleControls c = GalleryStyleControls(pageStyle);
  cboImageAlignment->setEnabled(c.ClassicOnly);
  chkShowPhotoData->setEnabled(c.PhotoData);
  // Modern pages take JPEG or WebP: GIF cannot be chosen, and a chosen GIF shows as JPEG.
  if (auto* model = qobject_cast<QStandardItemModel*>(cboImageFormat->model())) {
    // gfGif is used as the row of the GIF entry in the format list.
    if (QStandardItem* gif = model->item(gfGif)) gif->setEnabled(c.GifFormat);
  }
  // Disabling the GIF entry leaves a selection already on it untouched; when the style's rule
  // gives another format, the list is moved to it.
  const int format = GalleryFormatForStyle(pageStyle, cboImageFormat->currentIndex());
  if (format != cboImageFormat->currentIndex()) cboImageFormat->setCurrentIndex(format);
}

void TGalleryImageTab::UpdateLinkControls() {
  // GalleryLinkControls decides from the link and smaller-originals checks which of the three
  // groups are enabled.
  const TGalleryLinkControls c = GalleryLinkControls(chkLink->isChecked(), chkUseSmallerOriginals->isChecked());
  for (QWidget* w : std::initializer_list<QWidget*>{lblTarget, cboTarget}) w->setEnabled(c.Target);
  chkUseSmallerOriginals->setEnabled(c.UseSmallerOriginals);
  for (QWidget* w : std::initializer_list<QWidget*>{lblOrgWidth, spinOrgWidth, lblOrgPixels})
    w->setEnabled(c.OriginalWidth);
}

void TGalleryImageTab::chkLinkClick() { UpdateLinkControls(); }

void TGalleryImageTab::chkUseSmallerOriginalsClick() { UpdateLinkControls(); }

}  // namespace pictaro::gui
