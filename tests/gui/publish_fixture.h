#pragma once
// Shared parts of the publishing window tests: the settings folder of the
// window tests with the keyring off, a real FTP server started on demand,
// and a way to act on a dialog that the code under test runs with exec().
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

#include "core/publish/profile.h"
#include "gui_fixture.h"
#include "support/test_servers.h"

namespace pictaro::test {

// The control of `window` with the object name `name`. A missing one ends
// the test program at once: no check after it could mean anything.
template <typename T>
T* Control(const QWidget& window, const char* name) {
  auto* c = window.findChild<T*>(QString::fromLatin1(name));
  if (!c) {
    std::fprintf(stderr, "%s has no %s named \"%s\"\n", window.objectName().toLocal8Bit().constData(),
                 T::staticMetaObject.className(), name);
    std::abort();
  }
  return c;
}

// The controls of the publishing windows, found by their object names as a
// user's script or a screen reader would find them.
struct PublishControls {  // "FTP Upload"
  explicit PublishControls(const QWidget& w)
      : cbProfiles(Control<QComboBox>(w, "cbProfiles")),
        btnProfileAdd(Control<QPushButton>(w, "btnProfileAdd")),
        btnRemoveProfile(Control<QPushButton>(w, "btnRemoveProfile")),
        btnEditProfile(Control<QPushButton>(w, "btnEditProfile")),
        lbPublish(Control<QListWidget>(w, "lbPublish")),
        btnUploadAdd(Control<QPushButton>(w, "btnUploadAdd")),
        btnUploadRemove(Control<QPushButton>(w, "btnUploadRemove")),
        chkSkipUnchanged(Control<QCheckBox>(w, "chkSkipUnchanged")),
        btnPublishNow(Control<QPushButton>(w, "btnPublishNow")),
        btnClose(Control<QPushButton>(w, "btnClose")) {}
  QComboBox* cbProfiles;
  QPushButton* btnProfileAdd;
  QPushButton* btnRemoveProfile;
  QPushButton* btnEditProfile;
  QListWidget* lbPublish;
  QPushButton* btnUploadAdd;
  QPushButton* btnUploadRemove;
  QCheckBox* chkSkipUnchanged;
  QPushButton* btnPublishNow;
  QPushButton* btnClose;
};

struct ServerControls {  // "Server Profile"
  explicit ServerControls(const QWidget& d)
      : txtProfileName(Control<QLineEdit>(d, "txtProfileName")),
        txtUserName(Control<QLineEdit>(d, "txtUserName")),
        txtPassword(Control<QLineEdit>(d, "txtPassword")),
        cboProtocol(Control<QComboBox>(d, "cboProtocol")),
        txtHostName(Control<QLineEdit>(d, "txtHostName")),
        txtPort(Control<QLineEdit>(d, "txtPort")),
        txtHostDirName(Control<QLineEdit>(d, "txtHostDirName")),
        chkPassiveMode(Control<QCheckBox>(d, "chkPassiveMode")),
        spinTimeout(Control<QSpinBox>(d, "spinTimeout")),
        txtKeyFile(Control<QLineEdit>(d, "txtKeyFile")),
        txtTrustedFingerprint(Control<QLineEdit>(d, "txtTrustedFingerprint")),
        txtComment(Control<QLineEdit>(d, "txtComment")),
        cboFirewall(Control<QComboBox>(d, "cboFirewall")),
        btnEditFirewalls(Control<QPushButton>(d, "btnEditFirewalls")),
        btnOk(Control<QPushButton>(d, "btnOk")),
        btnCancel(Control<QPushButton>(d, "btnCancel")) {}
  QLineEdit* txtProfileName;
  QLineEdit* txtUserName;
  QLineEdit* txtPassword;
  QComboBox* cboProtocol;
  QLineEdit* txtHostName;
  QLineEdit* txtPort;
  QLineEdit* txtHostDirName;
  QCheckBox* chkPassiveMode;
  QSpinBox* spinTimeout;
  QLineEdit* txtKeyFile;
  QLineEdit* txtTrustedFingerprint;
  QLineEdit* txtComment;
  QComboBox* cboFirewall;
  QPushButton* btnEditFirewalls;
  QPushButton* btnOk;
  QPushButton* btnCancel;
};

struct RemoteControls {  // the remote server window
  explicit RemoteControls(const QWidget& c)
      : lblPath(Control<QLabel>(c, "lblPath")),
        pcRemote(Control<QTabWidget>(c, "pcRemote")),
        btnUpOneFolder(Control<QPushButton>(c, "btnUpOneFolder")),
        btnMakeFolder(Control<QPushButton>(c, "btnMakeFolder")),
        lvRemote(Control<QTreeWidget>(c, "lvRemote")),
        memoLog(Control<QPlainTextEdit>(c, "memoLog")),
        lblProgress(Control<QLabel>(c, "lblProgress")),
        pbProgress(Control<QProgressBar>(c, "pbProgress")),
        btnCancel(Control<QPushButton>(c, "btnCancel")),
        btnPublishNow(Control<QPushButton>(c, "btnPublishNow")),
        btnClose(Control<QPushButton>(c, "btnClose")) {}
  QLabel* lblPath;
  QTabWidget* pcRemote;
  QPushButton* btnUpOneFolder;
  QPushButton* btnMakeFolder;
  QTreeWidget* lvRemote;
  QPlainTextEdit* memoLog;
  QLabel* lblProgress;
  QProgressBar* pbProgress;
  QPushButton* btnCancel;
  QPushButton* btnPublishNow;
  QPushButton* btnClose;
};

struct FirewallEditControls {  // "Firewall Properties"
  explicit FirewallEditControls(const QWidget& e)
      : cboFirewalls(Control<QComboBox>(e, "cboFirewalls")),
        btnAdd(Control<QPushButton>(e, "btnAdd")),
        btnRemove(Control<QPushButton>(e, "btnRemove")),
        btnClose(Control<QPushButton>(e, "btnClose")),
        grpSelected(Control<QGroupBox>(e, "grpSelected")),
        cboType(Control<QComboBox>(e, "cboType")),
        chkShared(Control<QCheckBox>(e, "chkShared")),
        lblServer(Control<QLabel>(e, "lblServer")),
        txtProxyServer(Control<QLineEdit>(e, "txtProxyServer")),
        txtSocksServer(Control<QLineEdit>(e, "txtSocksServer")),
        lblPort(Control<QLabel>(e, "lblPort")),
        txtPort(Control<QLineEdit>(e, "txtPort")),
        lblUserCode(Control<QLabel>(e, "lblUserCode")),
        txtUserCode(Control<QLineEdit>(e, "txtUserCode")),
        lblPassword(Control<QLabel>(e, "lblPassword")),
        txtPassword(Control<QLineEdit>(e, "txtPassword")),
        chkSavePassword(Control<QCheckBox>(e, "chkSavePassword")),
        txtComment(Control<QLineEdit>(e, "txtComment")) {}
  QComboBox* cboFirewalls;
  QPushButton* btnAdd;
  QPushButton* btnRemove;
  QPushButton* btnClose;
  QGroupBox* grpSelected;
  QComboBox* cboType;
  QCheckBox* chkShared;
  QLabel* lblServer;
  QLineEdit* txtProxyServer;
  QLineEdit* txtSocksServer;
  QLabel* lblPort;
  QLineEdit* txtPort;
  QLabel* lblUserCode;
  QLineEdit* txtUserCode;
  QLabel* lblPassword;
  QLineEdit* txtPassword;
  QCheckBox* chkSavePassword;
  QLineEdit* txtComment;
};

struct FirewallNewControls {  // "New Firewall"
  explicit FirewallNewControls(const QWidget& n)
      : lblName(Control<QLabel>(n, "lblName")),
        txtFirewallName(Control<QLineEdit>(n, "txtFirewallName")),
        btnOk(Control<QPushButton>(n, "btnOk")),
        btnCancel(Control<QPushButton>(n, "btnCancel")) {}
  QLabel* lblName;
  QLineEdit* txtFirewallName;
  QPushButton* btnOk;
  QPushButton* btnCancel;
};

class PublishTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    keyring_ = std::make_unique<ScopedEnv>("PICTARO_KEYRING", "0");
    noProxy_ = std::make_unique<ScopedEnv>("all_proxy", nullptr);
  }
  void TearDown() override {
    // Handlers that never found their dialog must not act on a later test's.
    delete scope_;
    scope_ = new QObject;
  }
  ~PublishTest() override { delete scope_; }

  void StartServer(const std::vector<std::string>& extra = {}) {
    if (!HaveTool("/usr/bin/python3")) GTEST_SKIP() << "/usr/bin/python3 is not installed";
    std::filesystem::create_directories(Tmp / "srv");
    server = std::make_unique<FtpTestServer>(Tmp / "srv", extra);
    if (!server->Started() && server->Error().find("No module named 'pyftpdlib'") != std::string::npos)
      GTEST_SKIP() << "python3-pyftpdlib is not installed";
    ASSERT_TRUE(server->Started()) << server->Error();
  }

  // A stored profile for the test server.
  TProfile SaveProfile(const std::string& name, const std::string& folder = "",
                       const std::string& password = "secret") {
    TProfile p;
    p.HostName = "127.0.0.1";
    p.Port = std::to_string(server ? server->Port() : 21);
    p.Username = "writer";
    p.Password = password;
    p.HostDirName = folder;
    p.Timeout = 20;
    p.Save(name);
    return p;
  }

  std::string Local(const std::string& name, const std::string& content) {
    std::filesystem::create_directories(Tmp / "local");
    std::string path = Tmp / ("local/" + name);
    WriteFile(path, content);
    return path;
  }
  std::string Remote(const std::string& relative) const { return server->Root() + "/" + relative; }

  // Runs `act` on the next dialog of type D that is shown modally (the code
  // that opens it waits in exec() meanwhile). A dialog that `act` leaves
  // open is cancelled afterwards, so a failed expectation cannot hang the
  // test.
  template <typename D>
  void OnNextModal(std::function<void(D&)> act) {
    auto* timer = new QTimer(scope_);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
      auto* d = qobject_cast<D*>(QApplication::activeModalWidget());
      if (!d || !d->isVisible()) return;
      timer->stop();
      timer->deleteLater();
      QPointer<D> guard(d);
      act(*d);
      if (guard && guard->isVisible()) guard->reject();
    });
    timer->start();
  }

  // Waits (keeping events flowing) until `cond` holds; false after `ms`.
  static bool WaitFor(const std::function<bool()>& cond, int ms = 60000) { return QTest::qWaitFor(cond, ms); }

  std::vector<std::string> Messages() const {
    std::vector<std::string> out;
    for (const auto& s : Prompts.All)
      if (s.Kind == "message") out.push_back(s.Text);
    return out;
  }

  std::unique_ptr<FtpTestServer> server;

 private:
  QObject* scope_ = new QObject;
  std::unique_ptr<ScopedEnv> keyring_, noProxy_;
};

}  // namespace pictaro::test

// Starts the FTP server; the test ends here when it is skipped or failed.
#define PICTARO_START_FTP(...)                 \
  StartServer(__VA_ARGS__);                    \
  if (IsSkipped() || HasFatalFailure()) return
