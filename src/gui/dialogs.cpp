/*
 * Implements the Qt file and folder choosers and turns the "name|masks" filter string into Qt name
 * filters. Each chooser runs a modal QFileDialog and returns nothing on cancel. ChooseFolder can
 * add a check box whose state it reads from the caller and writes back only when a folder is
 * accepted.
 */
#include "gui/dialogs.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>

namespace pictaro::gui {

const char* const kAddImagesFilter =
    "All graphics|*.jpg;*.jpeg;*.gif;*.tif;*.tiff;*.pcx;*.png;*.bmp;*.wmf;*.emf;*.webp;*.heic;*.heif;*.hif;*.avif;*.jxl|"
    "JPEG Bitmap (JPG;JPEG)|*.jpg;*.jpeg|"
    "Graphics Interchange Format (GIF)|*.gif|PaintBrush (PCX)|*.pcx|Portable Network Graphics (PNG)|*.png|"
    "Windows Bitmap (BMP)|*.bmp|Tagged Image Format (TIF)|*.tif|WebP Image (WEBP)|*.webp|"
    "HEIF Image (HEIC;HEIF)|*.heic;*.heif;*.hif|AVIF Image (AVIF)|*.avif|JPEG XL Image (JXL)|*.jxl";

QStringList QtNameFilters(const QString& filter) {
  QStringList parts = filter.split(QLatin1Char('|'));
  QStringList out;
  // Parts are taken as name and mask pairs, and a trailing name without masks is dropped. Example:
  // "PNG|*.png" gives "PNG (*.png *.PNG)".
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList masks;
    for (const QString& m : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
      masks << m.toLower();
      // A mask whose case cannot change, such as "*", is added only once.
      if (m.toUpper() != m.toLower()) masks << m.toUpper();
    }
    out << parts[i] + QStringLiteral(" (") + masks.join(QLatin1Char(' ')) + QLatin1Char(')');
  }
  return out;
}

QStringList TQtDialogs::ChooseImageFiles(QWidget* parent, const QString& startFolder) {
  QFileDialog dlg(parent, QObject::tr("Add Image(s)"), startFolder);
  dlg.setFileMode(QFileDialog::ExistingFiles);
  dlg.setAcceptMode(QFileDialog::AcceptOpen);
  dlg.setNameFilters(QtNameFilters(QString::fromLatin1(kAddImagesFilter)));
  if (dlg.exec() != QDialog::Accepted) return {};
  return dlg.selectedFiles();
}

QStringList TQtDialogs::ChooseAnyFiles(QWidget* parent, const QString& startFolder) {
  QFileDialog dlg(parent, QObject::tr("Add File(s)"), startFolder);
  dlg.setFileMode(QFileDialog::ExistingFiles);
  dlg.setAcceptMode(QFileDialog::AcceptOpen);
  dlg.setNameFilter(QObject::tr("All Files (*)"));
  dlg.setSizeGripEnabled(true);
  if (dlg.exec() != QDialog::Accepted) return {};
  return dlg.selectedFiles();
}

std::optional<QString> TQtDialogs::ChooseFolder(QWidget* parent, const QString& title, const QString& startFolder,
                                                const QString& checkCaption, bool* checked) {
  QFileDialog dlg(parent, title, startFolder);
  dlg.setFileMode(QFileDialog::Directory);
  dlg.setOption(QFileDialog::ShowDirsOnly, true);
  QCheckBox* box = nullptr;
  if (!checkCaption.isEmpty()) {
    // The check box needs the dialog's own widgets, not the desktop's dialog.
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    box = new QCheckBox(checkCaption, &dlg);
    // A null `checked` starts the box unchecked.
    box->setChecked(checked && *checked);
    // The box takes a new bottom row spanning every column. Without a grid layout it is not
    // placed.
    if (auto* grid = qobject_cast<QGridLayout*>(dlg.layout())) grid->addWidget(box, grid->rowCount(), 0, 1, -1);
  }
  // An accepted dialog with nothing selected counts as cancelled, so a returned value holds a
  // path.
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return std::nullopt;
  // The box state is copied out only after an accepted choice, so a cancel leaves `*checked` as it
  // was.
  if (box && checked) *checked = box->isChecked();
  return dlg.selectedFiles().first();
}

}  // namespace pictaro::gui
