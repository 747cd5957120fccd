/*
 * Builds the first wizard page: the image list with its add, remove and move buttons, five preset
 * rows of a run button and an edit button, the thumbnail-page button, and a tab that hosts the
 * selected-image panel. Every control's click, and the opening of the list's context menu and its
 * "Open With" submenu, is passed on as a page signal. The run and edit signals carry the preset's
 * slot number. The window answers those signals and reflects list state back through the enabling
 * setters, so the page keeps no state of its own beyond its widgets.
 */
#include "gui/select_files_page.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <string>

#include "gui/file_list_view.h"
#include "gui/qt_text.h"

namespace pictaro::gui {
namespace {

// Makes a flat tool button; an empty text gives an icon-only button, which is how the move and
// edit buttons get their compact form.
QToolButton* Button(QWidget* parent, const char* name, const QString& text, const QIcon& icon) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setText(text);
  b->setIcon(icon);
  b->setAutoRaise(true);
  b->setToolButtonStyle(text.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
  return b;
}

// Prefers the desktop theme's named icon and falls back to the widget style's standard pixmap when
// the theme has none.
QIcon ThemeIcon(const QWidget* w, const char* name, QStyle::StandardPixmap fallback) {
  return QIcon::fromTheme(QString::fromLatin1(name), w->style()->standardIcon(fallback));
}

}  // namespace

TSelectFilesPage::TSelectFilesPage(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("pnlSelectFiles"));
  lvFiles = new TFileListView(this);

  btnFilesAdd = Button(this, "btnFilesAdd", tr("&Add Image(s)..."), ThemeIcon(this, "list-add", QStyle::SP_FileIcon));
  btnAddFolder = Button(this, "btnAddFolder", tr("Add &Folder(s)..."), ThemeIcon(this, "folder-new", QStyle::SP_DirIcon));
  btnFilesRemove = Button(this, "btnFilesRemove", tr("&Remove File(s)"),
                          ThemeIcon(this, "list-remove", QStyle::SP_DialogDiscardButton));
  btnMoveUp = Button(this, "btnMoveUp", QString(), ThemeIcon(this, "go-up", QStyle::SP_ArrowUp));
  btnMoveDown = Button(this, "btnMoveDown", QString(), ThemeIcon(this, "go-down", QStyle::SP_ArrowDown));
  // Remove and the two move buttons start disabled because nothing is selected yet; the window
  // turns them on through SetRemoveEnabled and SetMoveEnabled.
  btnFilesRemove->setEnabled(false);
  btnMoveUp->setEnabled(false);
  btnMoveDown->setEnabled(false);
  auto* listButtons = new QVBoxLayout;
  // The three list buttons stretch sideways to one common width, and the stretch added after them
  // pushes the move arrows to the bottom of the column.
  for (QToolButton* b : {btnFilesAdd, btnAddFolder, btnFilesRemove}) {
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    listButtons->addWidget(b);
  }
  listButtons->addStretch();
  auto* moves = new QHBoxLayout;
  moves->addWidget(btnMoveUp);
  moves->addWidget(btnMoveDown);
  moves->addStretch();
  listButtons->addLayout(moves);
  auto* listRow = new QHBoxLayout;
  // Stretch factor 1 lets the list take all the width the button column does not need.
  listRow->addWidget(lvFiles, 1);
  listRow->addLayout(listButtons);

  const QIcon runIcon = ThemeIcon(this, "media-playback-start", QStyle::SP_MediaPlay);
  const QIcon editIcon = ThemeIcon(this, "document-properties", QStyle::SP_FileDialogDetailedView);
  btnWebsite = Button(this, "btnWebsite", tr("Convert for use on &My Website"), runIcon);
  btnAuction = Button(this, "btnAuction", tr("Convert for an A&uction Site"), runIcon);
  btnEmail = Button(this, "btnEmail", tr("Convert for Sending in &Email"), runIcon);
  btnCD = Button(this, "btnCD", tr("Convert for Sending on C&D"), runIcon);
  btnNormal = Button(this, "btnNormal", tr("Convert using &Custom Settings"), runIcon);
  btnCustomWebsite = Button(this, "btnCustomWebsite", QString(), editIcon);
  btnCustomAuction = Button(this, "btnCustomAuction", QString(), editIcon);
  btnCustomEmail = Button(this, "btnCustomEmail", QString(), editIcon);
  btnCustomCD = Button(this, "btnCustomCD", QString(), editIcon);
  btnCustomNormal = Button(this, "btnCustomNormal", QString(), editIcon);
  btnThumbnail = Button(this, "btnThumbnail", tr("Make Thumbnail &HTML Page..."),
                        ThemeIcon(this, "text-html", QStyle::SP_FileDialogContentsView));
  auto* presets = new QGridLayout;
  presets->setVerticalSpacing(0);
  // Row slot-1 holds preset slot's run button in column 0 and its edit button in column 1, e.g.
  // slot 3 goes to row 2 with btnEmail and btnCustomEmail.
  for (int slot = 1; slot <= 5; ++slot) {
    RunButton(slot)->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    presets->addWidget(RunButton(slot), slot - 1, 0);
    presets->addWidget(EditButton(slot), slot - 1, 1);
  }
  btnThumbnail->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // The thumbnail button sits in row 5 under the five presets and spans both columns; the stretch
  // on row 6 keeps all rows packed at the top.
  presets->addWidget(btnThumbnail, 5, 0, 1, 2);
  presets->setRowStretch(6, 1);

  tabSelectedImage = new QTabWidget(this);
  tabSelectedImage->setObjectName(QStringLiteral("tabSelectedImage"));
  // Created without a parent; addTab then reparents it into the tab widget.
  pnlSelectedImage = new QWidget;
  pnlSelectedImage->setObjectName(QStringLiteral("pnlSelectedImage"));
  tabSelectedImage->addTab(pnlSelectedImage, tr("Selected Image Rotation"));

  auto* lower = new QHBoxLayout;
  // The presets get three parts of the lower row's width and the selected-image tab two.
  lower->addLayout(presets, 3);
  lower->addWidget(tabSelectedImage, 2);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(listRow, 1);
  layout->addLayout(lower);

  pumFiles = new QMenu(this);
  pumFiles->setObjectName(QStringLiteral("pumFiles"));
  miRemove = pumFiles->addAction(tr("&Remove from List"));
  miRemove->setObjectName(QStringLiteral("miRemove"));
  miRemove->setToolTip(tr("Remove from List"));
  miRemove->setStatusTip(tr("Remove from List"));
  pumFiles->addSeparator();
  miOpenWithList = pumFiles->addMenu(tr("&Open With"));
  miOpenWithList->setObjectName(QStringLiteral("miOpenWithList"));
  miOpenWithList->setToolTipsVisible(true);

  // The tail starts with two line breaks, so it shows as a separate paragraph under each edit
  // button's first sentence; the Custom Settings edit button is given no tail.
  const char* const editTail =
      "\r\n\r\nThe settings you choose during this will be the defaults for the next time you use the regular "
      "button.";
  btnCustomWebsite->setToolTip(QLines(std::string("Edit Settings for \"My Website\".") + editTail));
  btnCustomAuction->setToolTip(QLines(std::string("Edit Settings for \"Auction Site\".") + editTail));
  btnCustomEmail->setToolTip(QLines(std::string("Edit Settings for \"Sending In Email\".") + editTail));
  btnCustomCD->setToolTip(QLines(std::string("Edit Settings for \"Sending on CD\".") + editTail));
  btnCustomNormal->setToolTip(QStringLiteral("Edit Settings for \"Custom Settings\"."));
  btnThumbnail->setToolTip(
      tr("Start the HTML Thumbnail Wizard. Use this to automatically thumbnail the images and create an HTML page or "
         "multiple pages for the images."));
  btnFilesAdd->setToolTip(tr("Add selected image file(s) from one or more folders."));
  btnAddFolder->setToolTip(tr("Add all the image files from a folder, and if desired, its sub-folders"));
  btnFilesRemove->setToolTip(tr("Remove Selected File(s)."));
  lvFiles->setToolTip(tr("Use the ALT+Arrow Keys to move a file Up or Down in the list"));

  for (int slot = 1; slot <= 5; ++slot) {
    // Each lambda captures its own slot by value, so every button emits its own preset number, 1
    // to 5.
    connect(RunButton(slot), &QToolButton::clicked, this, [this, slot] { emit RunPresetClicked(slot); });
    connect(EditButton(slot), &QToolButton::clicked, this, [this, slot] { emit EditPresetClicked(slot); });
  }
  connect(btnThumbnail, &QToolButton::clicked, this, &TSelectFilesPage::ThumbnailClicked);
  connect(btnFilesAdd, &QToolButton::clicked, this, &TSelectFilesPage::AddFilesClicked);
  connect(btnAddFolder, &QToolButton::clicked, this, &TSelectFilesPage::AddFolderClicked);
  connect(btnFilesRemove, &QToolButton::clicked, this, &TSelectFilesPage::RemoveClicked);
  connect(btnMoveUp, &QToolButton::clicked, this, &TSelectFilesPage::MoveUpClicked);
  connect(btnMoveDown, &QToolButton::clicked, this, &TSelectFilesPage::MoveDownClicked);
  // The context menu's entry and the button share one signal, so the window handles removal in one
  // place.
  connect(miRemove, &QAction::triggered, this, &TSelectFilesPage::RemoveClicked);
  // aboutToShow fires before the menu is drawn, which gives the window time to call SetMenuEnabled
  // and fill the Open With submenu.
  connect(pumFiles, &QMenu::aboutToShow, this, &TSelectFilesPage::FilesMenuShowing);
  connect(miOpenWithList, &QMenu::aboutToShow, this, &TSelectFilesPage::OpenWithMenuShowing);
  connect(lvFiles, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { pumFiles->popup(lvFiles->viewport()->mapToGlobal(pos)); });
}

// Covers all ten preset buttons and the thumbnail button together; the list buttons have their own
// setters.
void TSelectFilesPage::SetPresetButtonsEnabled(bool on) {
  for (int slot = 1; slot <= 5; ++slot) {
    RunButton(slot)->setEnabled(on);
    EditButton(slot)->setEnabled(on);
  }
  btnThumbnail->setEnabled(on);
}

// A slot outside 1..5 gets no button from RunButton and is ignored.
void TSelectFilesPage::SetPresetHint(int slot, const QString& hint) {
  if (QToolButton* b = RunButton(slot)) b->setToolTip(hint);
}

void TSelectFilesPage::SetRemoveEnabled(bool on) { btnFilesRemove->setEnabled(on); }

void TSelectFilesPage::SetMoveEnabled(bool up, bool down) {
  btnMoveUp->setEnabled(up);
  btnMoveDown->setEnabled(down);
}

void TSelectFilesPage::SetMenuEnabled(bool remove, bool openWith) {
  miRemove->setEnabled(remove);
  // Disabling the submenu's own action greys the "Open With" entry in the parent menu.
  miOpenWithList->menuAction()->setEnabled(openWith);
}

// Maps slot 1..5 to the run buttons in row order, e.g. slot 4 gives btnCD; any other slot gives
// nullptr.
QToolButton* TSelectFilesPage::RunButton(int slot) const {
  QToolButton* const buttons[] = {btnWebsite, btnAuction, btnEmail, btnCD, btnNormal};
  return slot >= 1 && slot <= 5 ? buttons[slot - 1] : nullptr;
}

// The same slot order as RunButton, for the edit buttons in column 1.
QToolButton* TSelectFilesPage::EditButton(int slot) const {
  QToolButton* const buttons[] = {btnCustomWebsite, btnCustomAuction, btnCustomEmail, btnCustomCD, btnCustomNormal};
  return slot >= 1 && slot <= 5 ? buttons[slot - 1] : nullptr;
}

}  // namespace pictaro::gui
