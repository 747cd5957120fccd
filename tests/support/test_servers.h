#pragma once
// Real servers started by tests on 127.0.0.1: the pyftpdlib FTP server of
// tests/publish/ftp_server.py (plain or FTPS), OpenSSH's sshd for SFTP, a
// throttling TCP relay, microsocks (SOCKS5) and tinyproxy (HTTP CONNECT).
// Each is stopped (by its own process id) when the object goes.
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
  // False once the process has ended (it is then reaped).
  bool Running();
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

// Certificates for FTPS servers, made with /usr/bin/openssl: a PEM file
// holding the certificate and its key, issued for the IP address `ip`.
// Self-signed, or signed by a CA made with MakeTestCa. Empty error on
// success, else openssl's complaint.
std::string MakeSelfSignedCertificate(const std::string& pem, const std::string& ip);
// A certificate authority: `caPem` gets the certificate (for a client's
// trusted list), `caKey` its key.
std::string MakeTestCa(const std::string& caPem, const std::string& caKey);
std::string MakeCaSignedCertificate(const std::string& pem, const std::string& ip, const std::string& caPem,
                                    const std::string& caKey);
// The SHA-256 fingerprint of a PEM certificate as openssl prints it
// ("AB:CD:...").
std::string OpensslFingerprint(const std::string& pem);

// An SSH key pair made with /usr/bin/ssh-keygen (ed25519): `path` and
// `path`.pub. Empty error on success.
std::string MakeSshKey(const std::string& path, const std::string& passphrase = {});
// The fingerprint ssh-keygen shows for a public key ("SHA256:...").
std::string SshKeygenFingerprint(const std::string& pubPath);

// OpenSSH's sshd serving SFTP on 127.0.0.1 for the user running the tests,
// who logs in with the key whose public half is `authorizedKey`. The login
// folder is `dir`/root. Everything (configuration, log) lives in `dir`.
class SftpTestServer {
 public:
  static constexpr const char* kBinary = "/usr/sbin/sshd";
  // `port` 0 picks a free one; a given port serves a second server on the
  // address of a first one (a changed host key).
  SftpTestServer(const std::string& dir, const std::string& hostKey, const std::string& authorizedKey, int port = 0);
  bool Started() const { return port_ > 0; }
  int Port() const { return port_; }
  const std::string& Root() const { return root_; }
  // Why it did not start: sshd's log, or what was missing.
  std::string Error() const;
  // The sshd log so far (logins: "Accepted publickey for USER from ADDRESS").
  std::string Log() const;
  // The user the server lets in: the one running the tests.
  static std::string User();

 private:
  bool TryStart(int port);
  std::string dir_, root_, hostKey_, authorized_, problem_;
  int port_ = 0;
  ChildProcess process_;
};

// A TCP relay (tests/publish/slow_relay.py) from a free port to
// 127.0.0.1:`target` that passes at most `bytesPerSecond` from the client
// to the server: a slow line for any protocol.
class ThrottledRelay {
 public:
  ThrottledRelay(const std::string& dir, int target, int bytesPerSecond);
  bool Started() const { return port_ > 0; }
  int Port() const { return port_; }

 private:
  int port_ = 0;
  ChildProcess process_;
};

}  // namespace pictaro::test
