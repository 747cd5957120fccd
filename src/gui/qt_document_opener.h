#pragma once
// Opens documents and folders with the desktop's default application
// (QDesktopServices on a file URL; no command line is ever built).
#include "core/platform/shell.h"

namespace pictaro::gui {

class TQtDocumentOpener final : public DocumentOpener {
 public:
  int Open(const std::string& file, const std::string& parameters, const std::string& folder) override;
};

}  // namespace pictaro::gui
