// The gallery wizard: construction, the three panels and the bottom buttons.
#include "gui/frm_web_thumbnail_wizard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedLayout>
#include <QTabWidget>
#include <QVBoxLayout>
#include <span>

#include "core/platform/shell.h"
#include "gui/color_picker_button.h"
#include "gui/dialogs.h"
#include "gui/gallery_worker.h"
#include "gui/qt_document_opener.h"
#include "gui/qt_prompter.h"
#include "gui/window_placement.h"
#include "gui/widget_name.h"

namespace pictaro::gui {
namespace {

QSpinBox* Spin(QWidget* parent, const char* name, int min, int max) {
  auto* s = Named(new QSpinBox(parent), name);
  s->setRange(min, max);
  return s;
}

QComboBox* List(QWidget* parent, const char* name, std::span<const char* const> items) {
  auto* c = Named(new QComboBox(parent), name);
  for (const char* item : items) c->addItem(QString::fromUtf8(item));
  return c;
}

// A label that moves the focus to `buddy` with its Alt key.
QLabel* Caption(QWidget* parent, const QString& text, QWidget* buddy) {
  auto* l = new QLabel(text, parent);
  l->setBuddy(buddy);
  return l;
}

}  // namespace

TfrmWebThumbnailWizard::TfrmWebThumbnailWizard(const std::string& defaultOutputFolder,
                                               const TGalleryWizardServices& services, QWidget* parent,
                                               const TGalleryFiles& files)
    : QDialog(parent), files_(files), defaultOutputFolder_(defaultOutputFolder) {
  setObjectName(QStringLiteral("frmWebThumbnailWizard"));
  if (!services.prompter) ownPrompter_ = std::make_unique<TQtPrompter>(this);
  if (!services.dialogs) ownDialogs_ = std::make_unique<TQtDialogs>();
  if (!services.opener) ownOpener_ = std::make_unique<TQtDocumentOpener>();
  prompter_ = services.prompter ? services.prompter : ownPrompter_.get();
  dialogs_ = services.dialogs ? services.dialogs : ownDialogs_.get();
  opener_ = services.opener ? services.opener : ownOpener_.get();
  chooseFont_ = services.chooseFont;
  worker_ = new TGalleryWorker(this);
  galleryOptions_.Jobs = 1;

  setWindowTitle(tr("Create HTML Thumbnail Table"));
  setModal(true);
  BuildStepOne();
  BuildStepTwo();
  BuildProcessing();
  auto* pages = new QStackedLayout;
  pages->setStackingMode(QStackedLayout::StackAll);  // visibility is set by ShowGalleryStep
  for (QWidget* p : {pnlStepOne, pnlStepTwo, pnlProcessing}) pages->addWidget(p);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 8);
  layout->addLayout(pages, 1);
  layout->addSpacing(8);
  layout->addWidget(BuildBottomButtons());
  ConnectControls();

  LoadGallerySettings();
  ShowGalleryStep();
  adjustSize();
  CenterWindow(this);
}

TfrmWebThumbnailWizard::~TfrmWebThumbnailWizard() {
  stopRequested_ = true;
  worker_->Shutdown();
}

void TfrmWebThumbnailWizard::BuildStepOne() {
  pnlStepOne = Named(new QWidget(this), "pnlStepOne");
  cboPageStyle = List(pnlStepOne, "cboPageStyle", GalleryPageStyleItems());
  editPagePrefix = Named(new QLineEdit(pnlStepOne), "editPagePrefix");
  editPagePrefix->setMaxLength(kGalleryTextMaxLength);
  cboExtension = List(pnlStepOne, "cboExtension", GalleryExtensionItems());
  editWebsite = Named(new QLineEdit(pnlStepOne), "editWebsite");
  editWebsite->setMaxLength(kGalleryTextMaxLength);
  tabStepOne = Named(new QTabWidget(pnlStepOne), "tabStepOne");
  tabStepOne->addTab(BuildImageTab(), tr("Image Properties"));
  tabStepOne->addTab(BuildTableTab(), tr("Table Properties"));

  auto* name = new QHBoxLayout;
  name->addWidget(editPagePrefix, 1);
  name->addWidget(cboExtension);
  auto* layout = new QVBoxLayout(pnlStepOne);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* style = new QHBoxLayout;
  style->addWidget(Caption(pnlStepOne, tr("Page &Style:"), cboPageStyle));
  style->addWidget(cboPageStyle);
  style->addStretch(1);
  layout->addLayout(style);
  layout->addWidget(Caption(pnlStepOne, tr("Choose a &Name for your Thumbnail Page(s):"), editPagePrefix));
  layout->addLayout(name);
  layout->addWidget(Caption(pnlStepOne, tr("Your Website &URL:"), editWebsite));
  layout->addWidget(editWebsite);
  layout->addWidget(tabStepOne, 1);
}

QWidget* TfrmWebThumbnailWizard::BuildImageTab() {
  auto* tab = new QWidget;
  spinWidth = Spin(tab, "spinWidth", 10, 1000);
  cboImageAlignment = List(tab, "cboImageAlignment", GalleryImageAlignItems());
  cboImageFormat = List(tab, "cboImageFormat", GalleryFormatItems());
  chkImageName = Named(new QCheckBox(tr("Show Image File Names"), tab), "chkImageName");
  chkImageSize = Named(new QCheckBox(tr("Show Image Size"), tab), "chkImageSize");
  chkImageDimensions = Named(new QCheckBox(tr("Show Image Dimensions"), tab), "chkImageDimensions");
  chkShowPhotoData = Named(new QCheckBox(tr("Show Date, Camera and Exposure"), tab), "chkShowPhotoData");
  chkLink = Named(new QCheckBox(tr("Link to Full Size Images"), tab), "chkLink");
  cboTarget = List(tab, "cboTarget", GalleryTargetItems());
  cboTarget->setEditable(true);
  lblTarget = Named(Caption(tab, tr("Target"), cboTarget), "lblTarget");
  chkLowercase = Named(new QCheckBox(tr("Use Lowercase File Names"), tab), "chkLowercase");
  chkUseSmallerOriginals =
      Named(new QCheckBox(tr("Create Smaller versions of originals"), tab), "chkUseSmallerOriginals");
  spinOrgWidth = Spin(tab, "spinOrgWidth", 10, 1000);
  lblOrgWidth = Named(Caption(tab, tr("Image &Width"), spinOrgWidth), "lblOrgWidth");
  lblOrgPixels = Named(new QLabel(tr("pixels"), tab), "lblOrgPixels");

  auto* g = new QGridLayout(tab);
  g->addWidget(Caption(tab, tr("Image &Width"), spinWidth), 0, 0);
  g->addWidget(spinWidth, 0, 1);
  g->addWidget(new QLabel(tr("pixels"), tab), 0, 2);
  g->addWidget(Caption(tab, tr("I&mage Alignment"), cboImageAlignment), 1, 0);
  g->addWidget(cboImageAlignment, 1, 1, 1, 2);
  g->addWidget(Caption(tab, tr("Image &Format"), cboImageFormat), 2, 0);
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
  g->setColumnStretch(5, 1);
  g->setRowStretch(7, 1);
  return tab;
}

QWidget* TfrmWebThumbnailWizard::BuildTableTab() {
  auto* tab = new QWidget;
  cboTblAlign = List(tab, "cboTblAlign", GalleryAlignItems());
  spinRows = Spin(tab, "spinRows", 1, 200);
  spinCols = Spin(tab, "spinCols", 1, 200);
  spinPadding = Spin(tab, "spinPadding", 0, 200);
  spinBorder = Spin(tab, "spinBorder", 0, 10);
  cpbBorderColor = Named(new TColorPickerButton(tr("None"), tab), "cpbBorderColor");
  cpbBackGround = Named(new TColorPickerButton(tr("None"), tab), "cpbBackGround");

  auto* g = new QGridLayout(tab);
  g->addWidget(Caption(tab, tr("&Alignment"), cboTblAlign), 0, 0);
  g->addWidget(cboTblAlign, 0, 1);
  g->addWidget(Caption(tab, tr("Number of &Rows"), spinRows), 1, 0);
  g->addWidget(spinRows, 1, 1);
  g->addWidget(Caption(tab, tr("Number of &Columns"), spinCols), 2, 0);
  g->addWidget(spinCols, 2, 1);
  g->addWidget(Caption(tab, tr("&Padding"), spinPadding), 0, 3);
  g->addWidget(spinPadding, 0, 4);
  g->addWidget(Caption(tab, tr("Border &Size"), spinBorder), 1, 3);
  g->addWidget(spinBorder, 1, 4);
  g->addWidget(new QLabel(tr("Table Border Color"), tab), 2, 3);
  g->addWidget(cpbBorderColor, 2, 4);
  g->addWidget(new QLabel(tr("Table Background Color"), tab), 3, 3);
  g->addWidget(cpbBackGround, 3, 4);
  g->setColumnMinimumWidth(2, 24);
  g->setColumnStretch(5, 1);
  g->setRowStretch(4, 1);
  return tab;
}

void TfrmWebThumbnailWizard::BuildStepTwo() {
  pnlStepTwo = Named(new QWidget(this), "pnlStepTwo");
  txtOutputFolder = Named(new QLineEdit(pnlStepTwo), "txtOutputFolder");
  btnBrowseFolder = Named(new QPushButton(tr("..."), pnlStepTwo), "btnBrowseFolder");
  btnBrowseFolder->setAutoDefault(false);
  chkLauchBrowser = Named(new QCheckBox(tr("Launch Default Browser when Finished"), pnlStepTwo), "chkLauchBrowser");

  auto* group = new QGroupBox(tr("Page Properties "), pnlStepTwo);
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
    m->setFixedHeight(m->fontMetrics().lineSpacing() * 3 + 12);
  }
  editPageFont = Named(new QLineEdit(group), "editPageFont");
  editPageFont->setReadOnly(true);
  editPageFont->setFocusPolicy(Qt::NoFocus);
  btnPageFont = Named(new QPushButton(tr("Font..."), group), "btnPageFont");
  btnPageFont->setAutoDefault(false);
  chkDontUnderline = Named(new QCheckBox(tr("Don't Underline Links"), group), "chkDontUnderline");
  chkHover = Named(new QCheckBox(tr("Add Hover with Color"), group), "chkHover");

  auto* colors = new QGridLayout;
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
  auto* g = new QGridLayout(group);
  g->addLayout(colors, 0, 0, 1, 2);
  g->addWidget(Caption(group, tr("Page &Title:"), editPageTitle), 1, 0);
  g->addWidget(editPageTitle, 1, 1);
  g->addWidget(Caption(group, tr("Page Heading: (May include HTML Tags)"), memoHeading), 2, 0, 1, 2);
  g->addWidget(memoHeading, 3, 0, 1, 2);
  g->addWidget(Caption(group, tr("Page Comment: (May include HTML Tags)"), memoComment), 4, 0, 1, 2);
  g->addWidget(memoComment, 5, 0, 1, 2);
  g->addWidget(new QLabel(tr("Page Font:"), group), 6, 0);
  g->addLayout(font, 6, 1);
  g->addWidget(chkDontUnderline, 7, 0, 1, 2);
  g->addWidget(chkHover, 8, 0, 1, 2);

  auto* folder = new QHBoxLayout;
  folder->addWidget(txtOutputFolder, 1);
  folder->addWidget(btnBrowseFolder);
  auto* layout = new QVBoxLayout(pnlStepTwo);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(Caption(pnlStepTwo, tr("&Output Folder:"), txtOutputFolder));
  layout->addLayout(folder);
  layout->addWidget(chkLauchBrowser);
  layout->addWidget(group, 1);
}

void TfrmWebThumbnailWizard::BuildProcessing() {
  pnlProcessing = Named(new QWidget(this), "pnlProcessing");
  lblProcStatus = Named(new QLabel(tr("Processing..."), pnlProcessing), "lblProcStatus");
  lblProcStatus->setTextFormat(Qt::PlainText);
  lblProcStatus->setWordWrap(true);
  pbStatus = Named(new QProgressBar(pnlProcessing), "pbStatus");
  pbStatus->setRange(0, 1);
  pbStatus->setValue(0);
  btnStop = Named(new QPushButton(tr("Stop"), pnlProcessing), "btnStop");
  btnOpenPage = Named(new QPushButton(tr("Open HTML Thumbnail Page"), pnlProcessing), "btnOpenPage");
  lblFirstPage = Named(new QLabel(tr("First Page:"), pnlProcessing), "lblFirstPage");
  editFirstPage = Named(new QLineEdit(pnlProcessing), "editFirstPage");
  editFirstPage->setReadOnly(true);
  btnUploadFiles = Named(new QPushButton(tr("Upload Files..."), pnlProcessing), "btnUploadFiles");
  for (QPushButton* b : {btnStop, btnOpenPage, btnUploadFiles}) {
    b->setAutoDefault(false);
    b->setEnabled(false);
  }
  lblFirstPage->setVisible(false);
  editFirstPage->setVisible(false);

  auto* stop = new QHBoxLayout;
  stop->addStretch();
  stop->addWidget(btnStop);
  auto* first = new QHBoxLayout;
  first->addWidget(lblFirstPage);
  first->addWidget(editFirstPage, 1);
  auto* results = new QHBoxLayout;
  results->addWidget(btnOpenPage);
  results->addWidget(btnUploadFiles);
  results->addStretch();
  auto* layout = new QVBoxLayout(pnlProcessing);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addStretch();
  layout->addWidget(lblProcStatus);
  layout->addWidget(pbStatus);
  layout->addLayout(stop);
  layout->addSpacing(16);
  layout->addLayout(first);
  layout->addLayout(results);
  layout->addStretch();
}

QWidget* TfrmWebThumbnailWizard::BuildBottomButtons() {
  auto* host = new QWidget(this);
  auto button = [host](const char* name, const QString& text) {
    auto* b = Named(new QPushButton(text, host), name);
    b->setAutoDefault(false);
    return b;
  };
  btnHelp = button("btnHelp", tr("Help"));
  btnBack = button("btnBack", tr("<- Back"));
  btnNext = button("btnNext", tr("Next ->"));
  btnFinish = button("btnFinish", tr("Finish"));
  btnCancel = button("btnCancel", tr("Cancel"));
  // Finish sits where Next is; only one of them is shown at a time.
  auto* nav = new QStackedLayout;
  nav->setStackingMode(QStackedLayout::StackAll);
  nav->addWidget(btnNext);
  nav->addWidget(btnFinish);
  btnFinish->setVisible(false);
  auto* layout = new QHBoxLayout(host);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(btnHelp);
  layout->addStretch();
  layout->addWidget(btnBack);
  layout->addLayout(nav);
  layout->addSpacing(12);
  layout->addWidget(btnCancel);
  return host;
}

void TfrmWebThumbnailWizard::ConnectControls() {
  connect(btnNext, &QPushButton::clicked, this, &TfrmWebThumbnailWizard::btnNextClick);
  connect(btnBack, &QPushButton::clicked, this, &TfrmWebThumbnailWizard::btnBackClick);
  connect(btnFinish, &QPushButton::clicked, this, &TfrmWebThumbnailWizard::btnFinishClick);
  connect(btnCancel, &QPushButton::clicked, this, &TfrmWebThumbnailWizard::btnCancelClick);
  connect(btnHelp, &QPushButton::clicked, this, &TfrmWebThumbnailWizard::btnHelpClick);
  connect(btnBrowseFolder, &QPushButton::clicked, this, &TfrmWebThumbnailWizard::btnBrowseFolderClick);
  connect(chkLink, &QCheckBox::toggled, this, &TfrmWebThumbnailWizard::chkLinkClick);
  connect(cboPageStyle, &QComboBox::currentIndexChanged, this, &TfrmWebThumbnailWizard::cboPageStyleChange);
  connect(chkUseSmallerOriginals, &QCheckBox::toggled, this, &TfrmWebThumbnailWizard::chkUseSmallerOriginalsClick);
  connect(cpbBorderColor, &TColorPickerButton::Change, this, &TfrmWebThumbnailWizard::cpbBorderColorChange);
  connect(cpbBackGround, &TColorPickerButton::Change, this, &TfrmWebThumbnailWizard::cpbBackGroundChange);
  connect(cpbBorderColor, &TColorPickerButton::DefaultSelect, this,
          &TfrmWebThumbnailWizard::cpbBorderColorDefaultSelect);
  connect(cpbBackGround, &TColorPickerButton::DefaultSelect, this,
          &TfrmWebThumbnailWizard::cpbBackGroundDefaultSelect);
  connect(btnRestoreDefaultColors, &QPushButton::clicked, this, &TfrmWebThumbnailWizard::btnRestoreDefaultColorsClick);
  connect(btnPageFont, &QPushButton::clicked, this, &TfrmWebThumbnailWizard::btnPageFontClick);
  connect(btnStop, &QPushButton::clicked, this, &TfrmWebThumbnailWizard::btnStopClick);
  connect(btnOpenPage, &QPushButton::clicked, this, &TfrmWebThumbnailWizard::btnOpenPageClick);
  connect(btnUploadFiles, &QPushButton::clicked, this, &TfrmWebThumbnailWizard::btnUploadFilesClick);
  connect(worker_, &TGalleryWorker::Status, lblProcStatus, &QLabel::setText);
  connect(worker_, &TGalleryWorker::OverallGauge, this, [this](int position, int maximum) {
    pbStatus->setRange(0, maximum);
    pbStatus->setValue(position);
  });
  connect(worker_, &TGalleryWorker::Finished, this, &TfrmWebThumbnailWizard::GenerationDone);
}

}  // namespace pictaro::gui
