#include "gui/run_gui.h"

#include <QApplication>
#include <QIcon>
#include <cstdio>
#include <cstdlib>

#include "gui/frm_batch.h"
#include "gui/ks_ftp_upload.h"
#include "gui/resources.h"

namespace pictaro::gui {

bool WantsWindow(const std::vector<std::string>& args) { return args.empty(); }

int RunGui(int argc, char** argv) {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) {
    std::fprintf(stderr,
                 "pictaro: no display to open the window on.\n"
                 "Use the command line instead: pictaro --help\n");
    return 2;
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Kestrelle Pictaro"));
  QApplication::setOrganizationName(QStringLiteral("Kestrelle"));
  QGuiApplication::setDesktopFileName(QStringLiteral("kestrelle-pictaro"));
  QApplication::setWindowIcon(ProgramIcon());
  TfrmBatch window;
  // "Upload Files..." publishes the files of the last run.
  QObject::connect(&window, &TfrmBatch::UploadRequested, &window,
                   [&window](const QStringList& files) { PublishFiles(&window, files); });
  window.show();
  return QApplication::exec();
}

}  // namespace pictaro::gui
