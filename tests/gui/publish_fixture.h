#pragma once
// Shared parts of the publishing window tests: the settings folder of the
// window tests with the keyring off, a real FTP server started on demand,
// and a way to act on a dialog that the code under test runs with exec().
#include <QApplication>
#include <QDialog>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>

#include "core/publish/profile.h"
#include "gui_fixture.h"
#include "support/test_servers.h"

namespace pictaro::test {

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
