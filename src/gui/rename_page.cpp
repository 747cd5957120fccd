/*
 * Builds the rename page of the batch wizard as two tabs plus a watermark row, and moves values
 * between its controls and a TImgSettings record. Each change of a radio button, the template or a
 * watermark box reruns UpdateControls. UpdateControls saves the shown values into a scratch
 * record, asks RenamePageControls which groups to enable, and then the page signals the window.
 * CheckInput makes a typed destination folder absolute and makes it exist before the page is left.
 */
#include "gui/rename_page.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <vector>
#include <utility>

#include "core/batch/batch_wizard_model.h"
#include "core/batch/naming.h"
#include "core/batch/summary.h"
#include "core/prompter.h"
#include "core/util/ensure_folder.h"
#include "core/util/typed_folder.h"
#include "gui/qt_text.h"
#include "gui/widget_name.h"

namespace pictaro::gui {

TRenamePage::TRenamePage(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("pnlRename"));
  tabRename = Named(new QTabWidget(this), "tabRename");

  auto* renameTab = new QWidget;
  auto* renameGroup = new QButtonGroup(this);
  optNoRename = Named(new QRadioButton(tr("Do Not Rename file(s)"), renameTab), "optNoRename");
  optRenameTemplate = Named(new QRadioButton(tr("Rename file(s) as follows:"), renameTab), "optRenameTemplate");
  renameGroup->addButton(optNoRename);
  renameGroup->addButton(optRenameTemplate);
  txtRenameTemplate = Named(new QLineEdit(QStringLiteral("filename"), renameTab), "txtRenameTemplate");
  lblPlus = Named(new QLabel(QStringLiteral("+"), renameTab), "lblPlus");
  cboSuffix = Named(new QComboBox(renameTab), "cboSuffix");
  // The suffix items must be in TSuffixKind order, since Load and Save convert between index and
  // value with a plain cast.
  for (const char* item : SuffixItems()) cboSuffix->addItem(QString::fromLatin1(item));
  lblFileExt = Named(new QLabel(QStringLiteral(".*"), renameTab), "lblFileExt");
  lblFileExt->setMinimumWidth(30);
  cboRenameFileCase = Named(new QComboBox(renameTab), "cboRenameFileCase");
  // The same holds for the case choice: index 0 is no change, 1 lowercase and 2 uppercase. These
  // are cast to TFileCase and tested by ShowFileExt.
  cboRenameFileCase->addItems({tr("No Change"), tr("Change to lowercase"), tr("Change to UPPERCASE")});
  auto* templateRow = new QHBoxLayout;
  templateRow->addSpacing(20);
  templateRow->addWidget(txtRenameTemplate, 1);
  templateRow->addWidget(lblPlus);
  templateRow->addWidget(cboSuffix, 1);
  templateRow->addWidget(lblFileExt);
  auto* caseRow = new QHBoxLayout;
  caseRow->addWidget(new QLabel(tr("File Name Case:"), renameTab));
  caseRow->addWidget(cboRenameFileCase);
  caseRow->addStretch();
  auto* renameLayout = new QVBoxLayout(renameTab);
  renameLayout->addWidget(optNoRename);
  renameLayout->addWidget(optRenameTemplate);
  renameLayout->addLayout(templateRow);
  renameLayout->addSpacing(10);
  renameLayout->addLayout(caseRow);
  renameLayout->addStretch();
  tabRename->addTab(renameTab, tr("Renaming Options"));

  auto* folderTab = new QWidget;
  auto* folderGroup = new QButtonGroup(this);
  optRenameSameFolder = Named(new QRadioButton(tr("Same Folder"), folderTab), "optRenameSameFolder");
  optRenameSpecFolder = Named(new QRadioButton(tr("Specified Folder:"), folderTab), "optRenameSpecFolder");
  folderGroup->addButton(optRenameSameFolder);
  folderGroup->addButton(optRenameSpecFolder);
  txtRenameDestFolder = Named(new QLineEdit(folderTab), "txtRenameDestFolder");
  btnRenameDest = Named(new QPushButton(QStringLiteral("..."), folderTab), "btnRenameDest");
  btnRenameDest->setToolTip(QString());
  auto* folderRow = new QHBoxLayout;
  folderRow->addSpacing(20);
  folderRow->addWidget(txtRenameDestFolder, 1);
  folderRow->addWidget(btnRenameDest);
  auto* exists = new QGroupBox(tr("If Destination File Exists "), folderTab);
  grpOverwrite = new QButtonGroup(this);
  optFilesSkip = Named(new QRadioButton(tr("Skip"), exists), "optFilesSkip");
  optFilesOverwrite = Named(new QRadioButton(tr("Overwrite"), exists), "optFilesOverwrite");
  optFilesOverwriteOriginal = Named(new QRadioButton(tr("Overwrite unless original"), exists), "optFilesOverwriteOriginal");
  optFilesKeepBoth = Named(new QRadioButton(tr("Keep both (next free number)"), exists), "optFilesKeepBoth");
  auto* existsLayout = new QHBoxLayout(exists);
  // Ids 0 to 3 follow the loop's order: Skip, Overwrite, Overwrite unless original, Keep both.
  // Load and Save cast TOverwrite to and from these ids, so the order must match the enum.
  int id = 0;
  for (QRadioButton* r : {optFilesSkip, optFilesOverwrite, optFilesOverwriteOriginal, optFilesKeepBoth}) {
    grpOverwrite->addButton(r, id++);
    existsLayout->addWidget(r);
  }
  auto* folderLayout = new QVBoxLayout(folderTab);
  folderLayout->addWidget(optRenameSameFolder);
  folderLayout->addWidget(optRenameSpecFolder);
  folderLayout->addLayout(folderRow);
  folderLayout->addSpacing(10);
  folderLayout->addWidget(exists);
  folderLayout->addStretch();
  tabRename->addTab(folderTab, tr("Destination Folder Options "));

  chkTextWM = Named(new QCheckBox(tr("Use Text Watermark"), this), "chkTextWM");
  chkImageWM = Named(new QCheckBox(tr("Use Image Watermark"), this), "chkImageWM");
  btnWatermarkProperties = Named(new QPushButton(tr(" Watermark Properties..."), this), "btnWatermarkProperties");
  auto* watermarks = new QHBoxLayout;
  watermarks->addWidget(chkTextWM);
  watermarks->addWidget(chkImageWM);
  watermarks->addStretch();
  watermarks->addWidget(btnWatermarkProperties);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabRename, 1);
  layout->addLayout(watermarks);

  // These are the defaults before the first Load: rename with the template, write into a specified
  // folder, and skip existing files.
  optRenameTemplate->setChecked(true);
  optRenameSpecFolder->setChecked(true);
  optFilesSkip->setChecked(true);

  // toggled fires for both the button turned on and the one turned off, so a single click runs
  // this twice.
  for (QRadioButton* r : {optNoRename, optRenameTemplate, optRenameSameFolder, optRenameSpecFolder})
    connect(r, &QRadioButton::toggled, this, [this] {
      UpdateControls();
      emit RenameChoiceChanged();
    });
  connect(txtRenameTemplate, &QLineEdit::textChanged, this, [this] {
    UpdateControls();
    emit RenameChoiceChanged();
  });
  // DestFolderChanged fires on every text change, including setText from Load, OfferDestFolder and
  // CheckInput.
  connect(txtRenameDestFolder, &QLineEdit::textChanged, this, &TRenamePage::DestFolderChanged);
  connect(cboRenameFileCase, &QComboBox::currentIndexChanged, this, &TRenamePage::FileCaseChanged);
  connect(btnRenameDest, &QPushButton::clicked, this, &TRenamePage::ChooseDestFolderClicked);
  // Only the user's clicks store the flags: loading the page must not write
  // one box's stale state while the other is being set.
  for (QCheckBox* box : {chkTextWM, chkImageWM})
    connect(box, &QCheckBox::clicked, this, [this] {
      UpdateControls();
      emit WatermarkClicked();
    });
  connect(btnWatermarkProperties, &QPushButton::clicked, this, &TRenamePage::WatermarkPropertiesClicked);
  // The initial enabling follows the defaults set above.
  UpdateControls();
}

void TRenamePage::Load(const TImgSettings& s) {
  // With the template chosen, focus goes to the template box, and once its text is set below, all
  // of it is selected.
  if (s.OutRename) {
    optRenameTemplate->setChecked(true);
    txtRenameTemplate->setFocus();
  } else {
    optNoRename->setChecked(true);
  }
  txtRenameTemplate->setText(Q(s.OutFileName));
  if (s.OutRename) txtRenameTemplate->selectAll();
  cboSuffix->setCurrentIndex(static_cast<int>(s.OutSuffix));
  cboRenameFileCase->setCurrentIndex(static_cast<int>(s.OutCase));
  // This comes after the case combo is set, since the extension shown depends on its index.
  ShowFileExt(s.ImgFormat);
  (s.OutFolderSame ? optRenameSameFolder : optRenameSpecFolder)->setChecked(true);
  txtRenameDestFolder->setText(QPath(s.OutFolderName));
  // An overwrite value with no button of that id leaves the previous choice checked.
  if (QAbstractButton* b = grpOverwrite->button(static_cast<int>(s.OutOverwrite))) b->setChecked(true);
  chkTextWM->setChecked(s.UseTextWatermark);
  chkImageWM->setChecked(s.UseImageWatermark);
  // Run once more at the end: setChecked on the watermark boxes triggers no handler, and a radio
  // already in the loaded state emits no toggle.
  UpdateControls();
}

void TRenamePage::Save(TImgSettings& s) const {
  s.OutRename = optRenameTemplate->isChecked();
  s.OutFileName = S(txtRenameTemplate->text());
  s.OutSuffix = static_cast<TSuffixKind>(cboSuffix->currentIndex());
  s.OutCase = static_cast<TFileCase>(cboRenameFileCase->currentIndex());
  s.OutFolderSame = optRenameSameFolder->isChecked();
  s.OutFolderName = SPath(txtRenameDestFolder->text());
  // The constructor checks Skip and the exclusive group keeps one button checked, so the id stays
  // within 0 to 3.
  s.OutOverwrite = static_cast<TOverwrite>(grpOverwrite->checkedId());
}

void TRenamePage::SaveWatermarks(TImgSettings& s) const {
  s.UseTextWatermark = chkTextWM->isChecked();
  s.UseImageWatermark = chkImageWM->isChecked();
}

bool TRenamePage::SameFolder() const { return optRenameSameFolder->isChecked(); }

QString TRenamePage::DestFolder() const { return txtRenameDestFolder->text(); }

void TRenamePage::SetDestFolder(const QString& folder) { txtRenameDestFolder->setText(folder); }

void TRenamePage::OfferDestFolder(const QString& folder) {
  // This only fills an empty box, so a folder already typed or loaded is not replaced.
  if (txtRenameDestFolder->text().isEmpty()) txtRenameDestFolder->setText(folder);
}

void TRenamePage::FocusDestFolder() {
  txtRenameDestFolder->setFocus();
  txtRenameDestFolder->selectAll();
}

bool TRenamePage::CheckInput(Prompter& prompter) {
  // Only a specified folder is checked; the same-folder choice has nothing to create.
  if (optRenameSpecFolder->isChecked()) {
    // "~/web" or "web" would otherwise be made inside whatever folder the
    // program happened to be started from.
    const QString full = QPath(AbsoluteTypedFolder(SPath(txtRenameDestFolder->text().trimmed())));
    // The box is rewritten only when the text differs, so an already absolute folder does not emit
    // DestFolderChanged again.
    if (full != txtRenameDestFolder->text()) txtRenameDestFolder->setText(full);
    // If creating the folder fails or is declined, the user stays on the page with the folder box
    // focused.
    if (!EnsureFolder(SPath(txtRenameDestFolder->text()), false, &prompter)) {
      FocusDestFolder();
      return false;
    }
  }
  if (optRenameTemplate->isChecked() && !IsSafeNameTemplate(S(txtRenameTemplate->text()))) {
    // A template such as "../x" would write outside the output folder.
    prompter.ShowMessage("Filename prefix", "Filename has invalid characters", PromptIcon::Warning);
    txtRenameTemplate->setFocus();
    txtRenameTemplate->selectAll();
    return false;
  }
  return true;
}

void TRenamePage::UpdateControls() {
  // A scratch record: the page's values go in through Save and SaveWatermarks, so the rules see
  // the controls as they are now rather than the loaded preset. Other fields keep their defaults.
  TImgSettings edited;
  Save(edited);
  SaveWatermarks(edited);
  const TRenamePageControls c = RenamePageControls(edited);
  // Each rule's Enabled flag is applied to its group of widgets; all other controls are left as
  // they are.
  const std::pair<const TControlState*, std::vector<QWidget*>> rules[] = {
      {&c.Template, {txtRenameTemplate, lblPlus, cboSuffix, lblFileExt}},
      {&c.DestFolder, {txtRenameDestFolder, btnRenameDest}},
      {&c.WatermarkProperties, {btnWatermarkProperties}},
  };
  for (const auto& [state, widgets] : rules)
    for (QWidget* w : widgets) w->setEnabled(state->Enabled);
}

void TRenamePage::ShowFileExt(TImgFormat format) {
  QString ext = Q(ExampleExtension(format));
  // Indexes 1 and 2 are the lowercase and uppercase entries; with 0, the text from
  // ExampleExtension is shown unchanged.
  if (cboRenameFileCase->currentIndex() == 1) ext = ext.toLower();
  else if (cboRenameFileCase->currentIndex() == 2) ext = ext.toUpper();
  lblFileExt->setText(ext);
}

}  // namespace pictaro::gui
