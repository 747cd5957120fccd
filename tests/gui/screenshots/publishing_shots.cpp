/*
 * Starts a local Python FTP server over a folder under `scratch`, fills it with a few remote
 * folders and a welcome page, saves a SOCKS firewall record and a server profile, and then saves a
 * PNG of each publishing window in turn. The upload window and the two editors only need to be
 * drawn. The remote server window really connects with the saved profile, so the code waits for
 * its connection and listing to finish before drawing it. Each window lives in its own block, so
 * it is destroyed before the next one is built.
 */
#include "publishing_shots.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QLineEdit>
#include <QListWidget>
#include <QTreeWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QWidget>
#include <cstdio>

#include "core/publish/firewall.h"
#include "core/publish/profile.h"
#include "gui/dialogs.h"
#include "gui/frm_firewall_edit.h"
#include "gui/frm_ftp_connect.h"
#include "gui/frm_ftp_upload.h"
#include "gui/server_frm.h"

namespace {

using namespace pictaro;

// Dialog service whose file and folder choices return nothing, so no picker can open while the
// windows are drawn.
class NoFiles final : public gui::TDialogs {
 public:
  QStringList ChooseImageFiles(QWidget*, const QString&) override { return {}; }
  std::optional<QString> ChooseFolder(QWidget*, const QString&, const QString&, const QString&, bool*) override {
    return std::nullopt;
  }
};

// Shows the widget and runs pending events so layout and painting are done before the grab; prints
// "wrote" or "FAILED" with the path and returns whether the PNG was saved.
bool Grab(QWidget& w, const QString& folder, const char* name) {
  w.show();
  QApplication::processEvents();
  QString path = folder + QLatin1Char('/') + QString::fromLatin1(name);
  bool ok = w.grab().save(path);
  std::printf("%s %s\n", ok ? "wrote" : "FAILED", path.toLocal8Bit().constData());
  return ok;
}

// The test FTP server of the publishing tests; its port, or 0.
int StartFtpServer(QProcess& server, const QString& root) {
  // The root must exist before the server is started on it.
  QDir().mkpath(root);
  server.start(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral(PICTARO_SOURCE_DIR "/tests/publish/ftp_server.py"), QStringLiteral("--root"), root});
  // Waits up to 10 s for the process to start and up to 20 s for its first output; a failure of
  // either counts as no server.
  if (!server.waitForStarted(10000) || !server.waitForReadyRead(20000)) return 0;
  QByteArray line = server.readLine().trimmed();
  // The first line must read "READY <port>": mid(6) drops the six characters of "READY ", so
  // "READY 2121" gives 2121, and anything else gives 0.
  return line.startsWith("READY ") ? line.mid(6).toInt() : 0;
}

// Keeps events flowing until `done` holds or 30 s have passed. (The
// application's own loop has ended by now, so no nested loop is used.)
bool WaitFor(const std::function<bool()>& done) {
  QElapsedTimer clock;
  clock.start();
  // Each pass handles events for at most 50 ms and then sleeps 10 ms, so the condition is checked
  // a few times a second.
  while (!done() && clock.elapsed() < 30000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QThread::msleep(10);
  }
  // Checked once more, so a condition that became true during the last pass is still reported as
  // met.
  return done();
}

}  // namespace

bool SavePublishingWindows(const QString& out, const QString& scratch, const std::vector<std::string>& files,
                           Prompter& prompter) {
  // The pictures' records stay in the scratch settings folder.
  qputenv("PICTARO_KEYRING", "0");
  QProcess server;
  const QString root = scratch + QStringLiteral("/ftp/root");
  int port = StartFtpServer(server, root);
  if (port == 0) {
    std::printf("FAILED to start the FTP test server (python3-pyftpdlib)\n");
    return false;
  }
  // Remote folders and a page so the remote listing has entries to show.
  for (const char* folder : {"public_html/holiday", "public_html/family", "public_html/css"}) QDir(root).mkpath(folder);
  QFile page(root + QStringLiteral("/public_html/index.html"));
  page.open(QIODevice::WriteOnly);
  page.write("<html><body>Welcome</body></html>\n");
  page.close();

  // Saved under "Office", the name the firewall editor loads and the profile shown in the editor
  // refers to.
  TFirewall office;
  office.FirewallType = TFirewallType::Socks5;
  office.SocksServer = "socks.office.example";
  office.SocksPort = 1080;
  office.SocksUserCode = "holiday";
  office.Comment = "The office's SOCKS server";
  office.Save("Office");
  // Points at the local test server; the port is stored as text.
  TProfile profile;
  profile.HostName = "127.0.0.1";
  profile.Port = std::to_string(port);
  profile.Username = "writer";
  profile.Password = "secret";
  profile.HostDirName = "public_html";
  profile.Comment = "Family website";
  profile.Save("My Website");

  NoFiles dialogs;
  bool ok = true;
  std::vector<std::string> publish = files;
  // The web page is listed after the pictures, so the upload list shows a non-picture entry too.
  publish.push_back((scratch + QStringLiteral("/Pictures/Converted/index.html")).toStdString());
  {
    gui::TfrmFTPUpload w(prompter, dialogs);
    w.SetPublishList(publish);
    // Row 0 is selected so the picture shows a selection.
    w.findChild<QListWidget*>(QStringLiteral("lbPublish"))->setCurrentRow(0);
    ok &= Grab(w, out, "publish-window.png");
  }
  {
    gui::TServerFrm d(prompter, gui::TServerFrm::Mode::Edit, {"My Website"});
    TProfile shown = profile;
    shown.HostName = "ftp.example.com";
    shown.Port = "21";
    shown.Firewall = "Office";
    d.LoadFrom(shown);
    ok &= Grab(d, out, "profile-editor.png");
  }
  {
    gui::TfrmFirewallEdit e(prompter, "Office");
    ok &= Grab(e, out, "firewall-editor.png");
  }
  {
    gui::TfrmFTPConnect c(prompter);
    // If the window cannot be prepared, the whole function ends with false and no picture is
    // taken.
    if (!c.Prepare(profile, publish, {".JPG", ".GIF", ".PNG"})) return false;
    c.show();
    auto* folder = c.findChild<QTreeWidget*>(QStringLiteral("lvRemote"));
    // Waits until the window reports state 4, is not busy and the remote tree has at least one
    // top-level entry.
    if (!WaitFor([&] { return c.State() == 4 && !c.Busy() && folder->topLevelItemCount() > 0; })) {
      // On a timeout, prints the state, the busy flag and the window's log, so the failed
      // connection can be traced.
      std::printf("FAILED to connect to the FTP test server (state %d, busy %d):\n%s\n", c.State(), c.Busy() ? 1 : 0,
                  c.findChild<QPlainTextEdit*>(QStringLiteral("memoLog"))->toPlainText().toLocal8Bit().constData());
      ok = false;
    }
    // Drawn even after a timeout, showing whatever state the window reached.
    ok &= Grab(c, out, "remote-server.png");
  }
  // Stops the server and gives it up to 5 s to exit.
  server.terminate();
  server.waitForFinished(5000);
  return ok;
}
