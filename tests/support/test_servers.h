#pragma once
// Real servers started by tests on 127.0.0.1: the pyftpdlib FTP server of
// tests/publish/ftp_server.py, microsocks (SOCKS5) and tinyproxy (HTTP
// CONNECT). Each is stopped (by its own process id) when the object goes.
// The proxies connect onwards from their own loopback address, so the FTP
// server's login record tells whether a connection came through them.
#include <string>
#include <sys/types.h>
#include <vector>

namespace pictaro::test {

// A child process, terminated and reaped when destroyed.
class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  // Starts argv (full path first) with stdout on a pipe (StdoutFd) and
  // stderr into `stderrFile`. False when it could not be started.
  bool Start(const std::vector<std::string>& argv, const std::string& stderrFile);
  // A line of its stdout, waiting up to `seconds`; empty on time-out or end.
  std::string ReadLine(int seconds);
  void Stop();
  pid_t Pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  std::string buffer_;
};

// A port nobody listens on right now.
int FreePort();
// Waits until something accepts connections on 127.0.0.1:port.
bool WaitForPort(int port, int seconds);

class FtpTestServer {
 public:
  // Serves `dir`/root (created); extra arguments go to the script
  // (--throttle N, --no-mlsd). Started() tells whether it runs.
  explicit FtpTestServer(const std::string& dir, const std::vector<std::string>& extra = {});
  bool Started() const { return port_ > 0; }
  int Port() const { return port_; }
  const std::string& Root() const { return root_; }
  // Lines "user address" of the logins so far.
  std::vector<std::string> Logins() const;
  std::string Error() const;

 private:
  std::string dir_, root_;
  int port_ = 0;
  ChildProcess process_;
};

class SocksTestProxy {
 public:
  // microsocks; with a user, clients must authenticate. Connects onwards
  // from 127.0.0.2.
  SocksTestProxy(const std::string& dir, const std::string& user = {}, const std::string& password = {});
  bool Started() const { return port_ > 0; }
  int Port() const { return port_; }
  static constexpr const char* kOutgoingAddress = "127.0.0.2";

 private:
  int port_ = 0;
  ChildProcess process_;
};

class HttpTestProxy {
 public:
  // tinyproxy with a configuration written here; connects onwards from 127.0.0.3.
  explicit HttpTestProxy(const std::string& dir);
  bool Started() const { return port_ > 0; }
  int Port() const { return port_; }
  std::string Log() const;
  static constexpr const char* kOutgoingAddress = "127.0.0.3";
  static constexpr const char* kBinary = "/usr/bin/tinyproxy";

 private:
  std::string log_;
  int port_ = 0;
  ChildProcess process_;
};

}  // namespace pictaro::test
