/*
 * Starts helper servers and proxies as child processes for network tests, and creates their keys
 * and certificates with command-line tools. ChildProcess owns one spawned process: its standard
 * output is read line by line through a pipe, its standard error is appended to a file, and it is
 * ended by Stop or the destructor. Servers that print "READY <port>" pick their own port. The
 * proxies and sshd get one from FreePort, unless sshd is given a port, and are retried up to three
 * times when they do not come up.
 */
#include "support/test_servers.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "support/test_env.h"

extern char** environ;

namespace pictaro::test {
namespace {

using Clock = std::chrono::steady_clock;

sockaddr_in Loopback(int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

}  // namespace

ChildProcess::~ChildProcess() { Stop(); }

// Standard input is /dev/null, standard output goes to the pipe ReadLine reads, and standard error
// is appended to stderrFile (created 0600), so several starts can share one log.
bool ChildProcess::Start(const std::vector<std::string>& argv, const std::string& stderrFile) {
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, stderrFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  std::vector<char*> cargv;
  for (const auto& a : argv) cargv.push_back(const_cast<char*>(a.c_str()));
  cargv.push_back(nullptr);
  int rc = ::posix_spawn(&pid_, argv[0].c_str(), &actions, nullptr, cargv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  if (rc != 0) {
    pid_ = -1;
    ::close(pipeFds[0]);
    return false;
  }
  out_ = pipeFds[0];
  return true;
}

// Returns one line without its newline, keeping any further bytes for the next call. The result is
// empty on timeout, end of file or no process, and a blank line from the child also reads as
// empty.
std::string ChildProcess::ReadLine(int seconds) {
  auto deadline = Clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    auto nl = buffer_.find('\n');
    if (nl != std::string::npos) {
      std::string line = buffer_.substr(0, nl);
      buffer_.erase(0, nl + 1);
      return line;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0 || out_ < 0) return {};
    pollfd p{out_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    char buf[512];
    ssize_t n = ::read(out_, buf, sizeof buf);
    if (n <= 0) return {};
    buffer_.append(buf, static_cast<std::size_t>(n));
  }
}

void ChildProcess::Stop() {
  // SIGTERM first, then up to 50 checks 100 ms apart (about 5 seconds) before SIGKILL and a
  // blocking wait; clearing pid_ and out_ afterwards makes a second Stop do nothing.
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int status = 0;
    // Give it a few seconds to end, then insist.
    for (int i = 0; i < 50 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (::waitpid(pid_, &status, WNOHANG) == 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
    }
    pid_ = -1;
  }
  if (out_ >= 0) ::close(out_);
  out_ = -1;
}

bool ChildProcess::Running() {
  if (pid_ <= 0) return false;
  int status = 0;
  // waitpid with WNOHANG also reaps a child that has ended, so pid_ is cleared and a later Stop
  // sends no signal.
  if (::waitpid(pid_, &status, WNOHANG) == 0) return true;
  pid_ = -1;
  return false;
}

// Binding port 0 on loopback lets the kernel assign a free port, which is read back before the
// socket closes. The port may be taken again before use, and the proxy and sshd starters retry for
// that. Returns 0 when bind or getsockname fails.
int FreePort() {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a = Loopback(0);
  socklen_t len = sizeof a;
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  ::close(fd);
  return port;
}

bool WaitForPort(int port, int seconds) {
  auto deadline = Clock::now() + std::chrono::seconds(seconds);
  while (Clock::now() < deadline) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = Loopback(port);
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    if (ok) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// Starts tests/publish/ftp_server.py on root_ with any extra arguments and waits up to 30 s for
// its first line: "READY 40123" sets port_ to 40123, and anything else leaves port_ unchanged.
FtpTestServer::FtpTestServer(const std::string& dir, const std::vector<std::string>& extra)
    : dir_(dir), root_(dir + "/root") {
  std::filesystem::create_directories(root_);
  std::vector<std::string> argv = {"/usr/bin/python3", SourceDir() + "/tests/publish/ftp_server.py", "--root", root_};
  argv.insert(argv.end(), extra.begin(), extra.end());
  if (!process_.Start(argv, dir_ + "/ftp_server.err")) return;
  std::string line = process_.ReadLine(30);
  if (line.rfind("READY ", 0) == 0) port_ = std::stoi(line.substr(6));
}

// Splits logins.txt at newlines: "a\nb\n" gives {a, b}, because the final newline moves i to the
// end and stops the loop; a missing file gives an empty list.
std::vector<std::string> FtpTestServer::Logins() const {
  std::vector<std::string> out;
  std::string text = ReadFile(dir_ + "/logins.txt");
  std::size_t i = 0;
  while (i < text.size()) {
    auto nl = text.find('\n', i);
    if (nl == std::string::npos) nl = text.size();
    out.push_back(text.substr(i, nl - i));
    i = nl + 1;
  }
  return out;
}

std::string FtpTestServer::Error() const { return ReadFile(dir_ + "/ftp_server.err"); }

SocksTestProxy::SocksTestProxy(const std::string& dir, const std::string& user, const std::string& password) {
  // Each attempt uses a fresh port from FreePort, and a proxy that accepts no connection within 10
  // s is stopped before the next attempt. A failed spawn ends the attempts at once.
  for (int attempt = 0; attempt < 3 && port_ == 0; ++attempt) {
    int port = FreePort();
    std::vector<std::string> argv = {"/usr/bin/microsocks", "-i", "127.0.0.1", "-p", std::to_string(port), "-b",
                                     kOutgoingAddress};
    if (!user.empty()) argv.insert(argv.end(), {"-u", user, "-P", password});
    if (!process_.Start(argv, dir + "/microsocks.err")) return;
    if (WaitForPort(port, 10)) port_ = port;
    else process_.Stop();
  }
}

HttpTestProxy::HttpTestProxy(const std::string& dir) : log_(dir + "/tinyproxy.log") {
  for (int attempt = 0; attempt < 3 && port_ == 0; ++attempt) {
    int port = FreePort();
    std::string conf = dir + "/tinyproxy.conf";
    WriteFile(conf, "Port " + std::to_string(port) +
                        "\nListen 127.0.0.1\nBind " + kOutgoingAddress + "\nTimeout 60\nLogFile \"" + log_ +
                        "\"\nLogLevel Connect\nMaxClients 20\nAllow 127.0.0.1\n");
    // -d keeps tinyproxy in the foreground, so the tracked process is the proxy itself and Stop
    // reaches it.
    if (!process_.Start({kBinary, "-d", "-c", conf}, dir + "/tinyproxy.err")) return;
    if (WaitForPort(port, 10)) port_ = port;
    else process_.Stop();
  }
}

std::string HttpTestProxy::Log() const { return ReadFile(log_); }

namespace {

// Runs a tool; "" when it succeeded, else what it said.
std::string Tool(const std::vector<std::string>& argv) {
  RunResult r = RunProgram(argv);
  if (r.ExitCode == 0) return {};
  return argv[0] + " failed (" + std::to_string(r.ExitCode) + "): " + r.Err + r.Out;
}

const std::vector<std::string> kEcKey = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// key + certificate in one PEM file, as the FTPS test server reads it.
std::string Combine(const std::string& pem, const std::string& key, const std::string& cert) {
  // The PEM holds the key followed by the certificate; a missing file is reported instead of
  // writing a partial PEM.
  if (!FileExists(key) || !FileExists(cert)) return "openssl wrote no certificate";
  WriteFile(pem, ReadFile(key) + ReadFile(cert));
  return {};
}

}  // namespace

std::string MakeSelfSignedCertificate(const std::string& pem, const std::string& ip) {
  // Writes pem.key and pem.crt beside pem, then combines them. The certificate names ip both as
  // its common name and as an IP subjectAltName, and is valid for 2 days.
  std::string key = pem + ".key", cert = pem + ".crt";
  std::string error = Tool(Join(Join({"/usr/bin/openssl", "req", "-x509"}, kEcKey),
                                {"-keyout", key, "-out", cert, "-days", "2", "-subj", "/CN=" + ip, "-addext",
                                 "subjectAltName=IP:" + ip}));
  return error.empty() ? Combine(pem, key, cert) : error;
}

std::string MakeTestCa(const std::string& caPem, const std::string& caKey) {
  return Tool(Join(Join({"/usr/bin/openssl", "req", "-x509"}, kEcKey),
                   {"-keyout", caKey, "-out", caPem, "-days", "2", "-subj", "/CN=Pictaro Test CA", "-addext",
                    "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign"}));
}

std::string MakeCaSignedCertificate(const std::string& pem, const std::string& ip, const std::string& caPem,
                                    const std::string& caKey) {
  std::string key = pem + ".key", csr = pem + ".csr", cert = pem + ".crt", ext = pem + ".ext";
  // First a new key and signing request for ip, then the CA signs it, taking the extensions from
  // the ext file written next.
  std::string error =
      Tool(Join(Join({"/usr/bin/openssl", "req", "-new"}, kEcKey), {"-keyout", key, "-out", csr, "-subj", "/CN=" + ip}));
  if (!error.empty()) return error;
  WriteFile(ext, "subjectAltName=IP:" + ip + "\nbasicConstraints=CA:FALSE\n");
  // The counter is shared by all calls, so each certificate signed in one run gets a different
  // serial: first 1001, then 1002.
  static int serial = 1000;
  error = Tool({"/usr/bin/openssl", "x509", "-req", "-in", csr, "-CA", caPem, "-CAkey", caKey, "-set_serial",
                std::to_string(++serial), "-days", "2", "-out", cert, "-extfile", ext});
  return error.empty() ? Combine(pem, key, cert) : error;
}

std::string OpensslFingerprint(const std::string& pem) {
  RunResult r = RunProgram({"/usr/bin/openssl", "x509", "-in", pem, "-noout", "-fingerprint", "-sha256"});
  // openssl prints a line such as "sha256 Fingerprint=AB:CD:..."; the text after '=' is returned
  // with its line end trimmed, or empty on failure.
  auto eq = r.Out.find('=');
  if (r.ExitCode != 0 || eq == std::string::npos) return {};
  std::string fp = r.Out.substr(eq + 1);
  while (!fp.empty() && (fp.back() == '\n' || fp.back() == '\r')) fp.pop_back();
  return fp;
}

std::string MakeSshKey(const std::string& path, const std::string& passphrase) {
  // Old key files are removed first so ssh-keygen finds nothing at the path; an empty passphrase
  // gives an unencrypted key.
  std::filesystem::remove(path);
  std::filesystem::remove(path + ".pub");
  return Tool({"/usr/bin/ssh-keygen", "-q", "-t", "ed25519", "-N", passphrase, "-C", "pictaro-test", "-f", path});
}

std::string SshKeygenFingerprint(const std::string& pubPath) {
  RunResult r = RunProgram({"/usr/bin/ssh-keygen", "-l", "-E", "sha256", "-f", pubPath});
  // Takes the text from "SHA256:" up to the next space, the fingerprint field of ssh-keygen -l
  // output, or empty when it fails.
  auto start = r.Out.find("SHA256:");
  if (r.ExitCode != 0 || start == std::string::npos) return {};
  return r.Out.substr(start, r.Out.find(' ', start) - start);
}

std::string SftpTestServer::User() {
  passwd* pw = ::getpwuid(::geteuid());
  return pw ? pw->pw_name : "root";
}

SftpTestServer::SftpTestServer(const std::string& dir, const std::string& hostKey, const std::string& authorizedKey,
                               int port)
    : dir_(dir), root_(dir + "/root"), hostKey_(hostKey), authorized_(authorizedKey) {
  std::filesystem::create_directories(root_);
  if (!HaveTool(kBinary)) {
    problem_ = std::string(kBinary) + " is not installed (Debian package openssh-server)";
    return;
  }
  // sshd running as root wants its privilege separation folder, which the
  // system's service creates when it starts.
  if (::geteuid() == 0 && ::mkdir("/run/sshd", 0755) != 0 && errno != EEXIST) {
    problem_ = "cannot create /run/sshd, the folder sshd needs";
    return;
  }
  // A given port is tried up to three times unchanged, while port 0 takes a fresh FreePort on each
  // attempt.
  for (int attempt = 0; attempt < 3 && port_ == 0; ++attempt)
    if (TryStart(port ? port : FreePort())) break;
}

bool SftpTestServer::TryStart(int port) {
  std::string config = dir_ + "/sshd_config";
  // Loopback only, public-key login only through authorized_, no PAM or DNS. StrictModes no skips
  // sshd's ownership and mode checks on the test's files, and internal-sftp -d starts each session
  // in root_.
  WriteFile(config, "Port " + std::to_string(port) +
                        "\nListenAddress 127.0.0.1\nHostKey " + hostKey_ +
                        "\nPidFile none\nAuthorizedKeysFile " + authorized_ +
                        "\nStrictModes no\nPermitRootLogin prohibit-password\nPubkeyAuthentication yes"
                        "\nPasswordAuthentication no\nKbdInteractiveAuthentication no\nUsePAM no\nUseDNS no"
                        "\nAllowUsers " + User() + "\nSubsystem sftp internal-sftp -d " + root_ +
                        "\nLogLevel VERBOSE\nMaxStartups 50\nLoginGraceTime 60\n");
  std::string log = dir_ + "/sshd.log";
  // Only log text written after this point is searched, so a "Server listening" line from an
  // earlier attempt is not taken for this one.
  std::size_t before = ReadFile(log).size();
  // -D keeps sshd in the foreground, and -e sends its log to standard error, which Start appends
  // to sshd.log.
  if (!process_.Start({kBinary, "-D", "-e", "-f", config}, log)) return false;
  // Ready when it says so; no trial connection, which sshd would log.
  std::string ready = "Server listening on 127.0.0.1 port " + std::to_string(port);
  auto deadline = Clock::now() + std::chrono::seconds(30);
  while (Clock::now() < deadline && process_.Running()) {
    if (ReadFile(log).find(ready, before) != std::string::npos) {
      port_ = port;
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  process_.Stop();
  return false;
}

std::string SftpTestServer::Error() const { return problem_.empty() ? Log() : problem_; }

std::string SftpTestServer::Log() const { return ReadFile(dir_ + "/sshd.log"); }

// Starts tests/publish/slow_relay.py forwarding to port target at bytesPerSecond, and takes port_
// from its "READY <port>" line, as FtpTestServer does.
ThrottledRelay::ThrottledRelay(const std::string& dir, int target, int bytesPerSecond) {
  if (!process_.Start({"/usr/bin/python3", SourceDir() + "/tests/publish/slow_relay.py", "--target",
                       std::to_string(target), "--rate", std::to_string(bytesPerSecond)},
                      dir + "/relay.err"))
    return;
  std::string line = process_.ReadLine(30);
  if (line.rfind("READY ", 0) == 0) port_ = std::stoi(line.substr(6));
}

}  // namespace pictaro::test
