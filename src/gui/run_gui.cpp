#include "gui/run_gui.h"

#include <QApplication>
#include <QIcon>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "gui/frm_batch.h"
#include "gui/instance_channel.h"
#include "gui/ks_ftp_upload.h"
#include "gui/resources.h"

namespace pictaro::gui {
namespace {

// Brings the window to the front for files handed over by a later start.
void BringToFront(TfrmBatch& window) {
  if (window.isMinimized()) window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
  window.raise();
  window.activateWindow();
}

// The paths as the window and a running window see them: absolute.
std::vector<std::string> AbsolutePaths(const std::vector<std::string>& paths) {
  std::vector<std::string> out;
  for (const std::string& p : paths) {
    std::error_code ec;
    std::filesystem::path a = std::filesystem::absolute(p, ec);
    out.push_back(ec ? p : a.lexically_normal().string());
  }
  return out;
}

}  // namespace

int RunGui(int argc, char** argv, const std::vector<std::string>& givenPaths) {
  const std::vector<std::string> paths = AbsolutePaths(givenPaths);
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
  const QString socketPath = InstanceSocketPath();
  TInstanceServer instance;
  const TInstanceServer::TListen listening = instance.Listen(socketPath);
  // Without files a start opens a window of its own, as it always has.
  if (listening == TInstanceServer::TListen::OtherInstance && !paths.empty() && HandOverFiles(socketPath, paths))
    return 0;
  TfrmBatch window;
  // "Upload Files..." publishes the files of the last run.
  QObject::connect(&window, &TfrmBatch::UploadRequested, &window,
                   [&window](const QStringList& files, const QString& treeRoot) {
                     PublishFiles(&window, files, nullptr, nullptr, treeRoot);
                   });
  window.show();
  instance.OnFiles = [&window](const std::vector<std::string>& handed) {
    window.OpenPaths(handed);
    BringToFront(window);
  };
  QObject::connect(&app, &QGuiApplication::lastWindowClosed, &instance, &TInstanceServer::Stop);
  window.OpenPaths(paths);
  const int status = QApplication::exec();
  instance.Stop();
  return status;
}

}  // namespace pictaro::gui
