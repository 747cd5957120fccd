/*
 * Supplies the fixture the network tests derive from. Each test gets a temporary settings folder
 * through PICTARO_CONFIG_DIR, with PICTARO_KEYRING set to 0 and a ScopedEnv given nullptr for
 * all_proxy, all for the test's lifetime. StartServer launches the FTP test server rooted at
 * dir/srv. Profile and Remote dereference server, so they may only run after StartServer
 * succeeded. RecordingObserver implements the session's observer callbacks by storing each call's
 * arguments in public members, so a test can assert afterwards on what a window would have shown.
 */
#pragma once
// Shared parts of the network tests: a settings folder, a running FTP test
// server, a profile for it and an observer that records what a window
// would show.
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "core/publish/profile.h"
#include "core/publish/upload_session.h"
#include "support/scripted_prompter.h"
#include "support/test_env.h"
#include "support/test_servers.h"

namespace pictaro::test {

// Each callback only records its arguments; tests read the public members after the session
// returns.
class RecordingObserver final : public TRemoteServerObserver {
 public:
  std::vector<std::string> Log, Labels, PathLabels, Finished;
  std::vector<bool> Uploading;
  std::vector<TRemoteItem> Items;
  // Both stay -1 until OverallGauge is first called, so a test can tell "never reported" from a
  // zero position.
  int GaugePosition = -1, GaugeMax = -1;

  void LogLine(const std::string& line) override { Log.push_back(line); }
  void StatusLabel(const std::string& text) override { Labels.push_back(text); }
  void RemotePathLabel(const std::string& text) override { PathLabels.push_back(text); }
  // Replaces rather than appends, so Has only looks at the latest listing.
  void ViewChanged(const std::vector<TRemoteItem>& items) override { Items = items; }
  void UploadingChanged(bool on) override { Uploading.push_back(on); }
  void OverallGauge(int position, int maximum) override {
    GaugePosition = position;
    GaugeMax = maximum;
  }
  void FileFinished(const std::string& path, const std::string& error) override {
    // Keeps only the file name, plus ": " and the error when there is one, e.g. "refuse.txt: 553
    // File name not allowed."; an empty error means success.
    Finished.push_back(ExtractName(path) + (error.empty() ? "" : ": " + error));
  }
  bool Logged(const std::string& text) const {
    for (const auto& l : Log)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
  bool Has(const std::string& item) const {
    for (const auto& i : Items)
      if (i.Name == item) return true;
    return false;
  }
  static std::string ExtractName(const std::string& path) { return std::filesystem::path(path).filename().string(); }
};

struct FtpFixture : ::testing::Test {
  TempDir dir;
  ScopedEnv config{"PICTARO_CONFIG_DIR", (dir.Path()).c_str()};
  ScopedEnv keyring{"PICTARO_KEYRING", "0"};
  ScopedEnv noProxy{"all_proxy", nullptr};

  // The server, started by StartServer (after a skip check).
  std::unique_ptr<FtpTestServer> server;

  // GTEST_SKIP and ASSERT_TRUE here only return from this helper, so callers must check IsSkipped
  // or HasFatalFailure before going on. A missing pyftpdlib is recognised from the server's error
  // text and skips; any other start failure fails the test.
  void StartServer(const std::vector<std::string>& extra = {}) {
    if (!HaveTool("/usr/bin/python3")) GTEST_SKIP() << "/usr/bin/python3 is not installed";
    std::filesystem::create_directories(dir / "srv");
    server = std::make_unique<FtpTestServer>(dir / "srv", extra);
    if (!server->Started() && server->Error().find("No module named 'pyftpdlib'") != std::string::npos)
      GTEST_SKIP() << "python3-pyftpdlib is not installed";
    ASSERT_TRUE(server->Started()) << server->Error();
  }

  // Needs a started server for the port; the profile's name is always "test" and its timeout is
  // 20.
  TProfile Profile(const std::string& user = "writer", const std::string& password = "secret",
                   const std::string& folder = "") const {
    TProfile p;
    p.ProfileName = "test";
    p.HostName = "127.0.0.1";
    p.Port = std::to_string(server->Port());
    p.Username = user;
    p.Password = password;
    p.HostDirName = folder;
    p.Timeout = 20;
    return p;
  }

  // A local file of the test.
  std::string Local(const std::string& name, const std::string& content) {
    std::filesystem::create_directories(dir / "local");
    std::string path = dir / ("local/" + name);
    WriteFile(path, content);
    return path;
  }
  // Maps a server-relative path to the file under the server's root on local disk, so tests can
  // check what arrived.
  std::string Remote(const std::string& relative) const { return server->Root() + "/" + relative; }
};

}  // namespace pictaro::test
