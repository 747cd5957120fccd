/*
 * Shows Qt's own multi-file open dialog with the image filters and a picture preview added in a
 * new column of its grid. The preview follows the current file through currentChanged. It also
 * follows the file list's selection, so typed names or files chosen by the program show too.
 */
#include "gui/add_images_dialog.h"

#include <QAbstractItemView>
#include <QGridLayout>
#include <QItemSelectionModel>

#include "gui/dialogs.h"
#include "gui/picture_preview.h"

namespace pictaro::gui {

TAddImagesDialog::TAddImagesDialog(QWidget* parent, const QString& startFolder)
    : QFileDialog(parent, tr("Add Image(s)"), startFolder) {
  setObjectName(QStringLiteral("dlgAddImages"));
  setOption(QFileDialog::DontUseNativeDialog, true);
  setFileMode(QFileDialog::ExistingFiles);
  setAcceptMode(QFileDialog::AcceptOpen);
  setNameFilters(QtNameFilters(QString::fromLatin1(kAddImagesFilter)));
  setSizeGripEnabled(true);
  Preview = new TPicturePreview(this);
  // The preview spans every row at the right. If the layout is not a grid, no preview is placed.
  if (auto* grid = qobject_cast<QGridLayout*>(layout()))
    grid->addWidget(Preview, 0, grid->columnCount(), grid->rowCount(), 1);
  connect(this, &QFileDialog::currentChanged, Preview, &TPicturePreview::ShowFile);
  if (auto* files = findChild<QAbstractItemView*>(QStringLiteral("listView")); files && files->selectionModel())
    connect(files->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TAddImagesDialog::FollowSelection);
}

void TAddImagesDialog::FollowSelection() {
  const QStringList chosen = selectedFiles();
  // A shown file that is still chosen stays. Otherwise the first chosen file is shown, or an empty
  // path when nothing is chosen.
  if (!chosen.contains(Preview->ShownPath())) Preview->ShowFile(chosen.value(0));
}

}  // namespace pictaro::gui
