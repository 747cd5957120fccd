#include "gui/qt_document_opener.h"

#include <QDesktopServices>
#include <QUrl>
#include <filesystem>

#include "gui/qt_text.h"

namespace pictaro::gui {

// Parameters and folder are ignored. A missing or empty file gives the not-found code; otherwise
// the desktop's answer decides between success and no association.
int TQtDocumentOpener::Open(const std::string& file, const std::string& /*parameters*/, const std::string& /*folder*/) {
  std::error_code ec;
  if (file.empty() || !std::filesystem::exists(file, ec)) return kShellFileNotFound;
  return QDesktopServices::openUrl(QUrl::fromLocalFile(QPath(file))) ? kShellOk : kShellNoAssociation;
}

}  // namespace pictaro::gui
