/*
 * Implements the helpers declared in test_env.h: scoped temporary folders and environment
 * variables, whole-file reads and writes, build paths, and child processes started with
 * posix_spawn. RunProgram talks to its child through three pipes and polls them until both outputs
 * close. RunProgramAndInterrupt sends output to temporary files and only polls for the child's end
 * or the caller's ready condition. Both give the child this process's environment, with the
 * caller's entries replacing those of the same name.
 */
#include "support/test_env.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace pictaro::test {
namespace fs = std::filesystem;

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset. mkdtemp replaces the trailing six X's and creates the folder,
  // writing into its argument, hence the writable NUL-terminated copy below.
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/pictaro-test-XXXXXX";
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (!::mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
  path_ = buf.data();
}

TempDir::~TempDir() {
  // The error_code overloads keep every failure here from throwing out of a destructor, and a
  // failed iteration just ends the loop.
  std::error_code ec;
  // Tests may leave read-only folders behind; make them writable first.
  for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
  const char* old = std::getenv(name);
  had_ = old != nullptr;
  // The old value is copied now, because a later setenv may invalidate the pointer getenv
  // returned.
  if (old) old_ = old;
  if (value) ::setenv(name, value, 1);
  else ::unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
  if (had_) ::setenv(name_.c_str(), old_.c_str(), 1);
  else ::unsetenv(name_.c_str());
}

void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream f(path, std::ios::binary);
  f << content;
  if (!f) throw std::runtime_error("cannot write " + path);
}

std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

bool FileExists(const std::string& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

std::string CorpusDir() {
  std::error_code ec;
  // The corpus counts as present only when MANIFEST.tsv exists as a regular file, and the empty
  // result lets callers skip.
  if (fs::is_regular_file(std::string(PICTARO_CORPUS_DIR) + "/MANIFEST.tsv", ec)) return PICTARO_CORPUS_DIR;
  return {};
}

std::string PictaroBinary() { return PICTARO_BINARY; }
std::string SourceDir() { return PICTARO_SOURCE_DIR; }

bool HaveTool(const std::string& path) { return ::access(path.c_str(), X_OK) == 0; }

namespace {
// This process's environment with the "NAME=value" entries of `env` put in
// place of any earlier value of the same name.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& env) {
  std::vector<std::string> out;
  for (char** e = environ; *e; ++e) out.emplace_back(*e);
  for (const auto& e : env) {
    std::string name = e.substr(0, e.find('='));
    // With env {"HOME=/h"}, any "HOME=..." entry copied from environ is dropped and "HOME=/h"
    // appended; the '=' in the prefix test keeps "HOMEDIR=..." in place.
    std::erase_if(out, [&](const std::string& s) { return s.rfind(name + "=", 0) == 0; });
    out.push_back(e);
  }
  return out;
}
}  // namespace

RunResult RunPictaroIn(const TempDir& home, std::vector<std::string> args) {
  args.insert(args.begin(), PictaroBinary());
  return RunProgram(args, "", {"HOME=" + home.Path(), "PICTARO_CONFIG_DIR=" + (home / "cfg")});
}

RunResult RunProgram(const std::vector<std::string>& argv, const std::string& input, const std::vector<std::string>& env) {
  int inPipe[2], outPipe[2], errPipe[2];
  // O_CLOEXEC keeps the parent's pipe ends out of the child, while dup2 in the file actions gives
  // the child inheritable copies on 0, 1 and 2.
  if (::pipe2(inPipe, O_CLOEXEC) || ::pipe2(outPipe, O_CLOEXEC) || ::pipe2(errPipe, O_CLOEXEC))
    throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, inPipe[0], 0);
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
  std::vector<std::string> envStrings = EnvironmentWith(env);
  std::vector<char*> cargv, cenv;
  for (const auto& a : argv) cargv.push_back(const_cast<char*>(a.c_str()));
  cargv.push_back(nullptr);
  for (const auto& e : envStrings) cenv.push_back(const_cast<char*>(e.c_str()));
  cenv.push_back(nullptr);
  pid_t pid;
  int rc = ::posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, cargv.data(), cenv.data());
  // The parent then drops its copies of the child's ends, so the output pipes reach end of file
  // once the child closes them.
  posix_spawn_file_actions_destroy(&actions);
  ::close(inPipe[0]);
  ::close(outPipe[1]);
  ::close(errPipe[1]);
  RunResult result;
  if (rc != 0) {
    ::close(inPipe[1]);
    ::close(outPipe[0]);
    ::close(errPipe[0]);
    // On a failed start, ExitCode stays -1, the reason is in Err, and no child is waited for.
    result.Err = "cannot start " + argv[0] + ": " + std::strerror(rc);
    return result;
  }
  // Feed the input and drain both outputs without blocking on either.
  ::signal(SIGPIPE, SIG_IGN);
  std::size_t written = 0;
  // With no input, the write end closes at once, so the child reads end of file instead of
  // waiting.
  if (input.empty()) ::close(inPipe[1]);
  bool inOpen = !input.empty(), outOpen = true, errOpen = true;
  while (outOpen || errOpen) {
    pollfd fds[3];
    int n = 0;
    if (outOpen) fds[n++] = {outPipe[0], POLLIN, 0};
    if (errOpen) fds[n++] = {errPipe[0], POLLIN, 0};
    if (inOpen) fds[n++] = {inPipe[1], POLLOUT, 0};
    // Only an error other than EINTR stops the loop early; EINTR just polls again.
    if (::poll(fds, static_cast<nfds_t>(n), -1) < 0 && errno != EINTR) break;
    for (int i = 0; i < n; ++i) {
      if (!fds[i].revents) continue;
      if (fds[i].fd == inPipe[1]) {
        // Writes may be partial, and written advances until all input is sent. A write error, such
        // as EPIPE once the child closed its input (SIGPIPE being ignored above), also closes the
        // pipe.
        ssize_t w = ::write(inPipe[1], input.data() + written, input.size() - written);
        if (w > 0) written += static_cast<std::size_t>(w);
        if (w < 0 || written == input.size()) {
          ::close(inPipe[1]);
          inOpen = false;
        }
        continue;
      }
      char buf[65536];
      // A read of 0 (end of file) or an error closes that output for the loop; a hang-up also
      // reaches this read and returns 0.
      ssize_t r = ::read(fds[i].fd, buf, sizeof buf);
      bool isOut = fds[i].fd == outPipe[0];
      if (r <= 0) {
        (isOut ? outOpen : errOpen) = false;
      } else {
        (isOut ? result.Out : result.Err).append(buf, static_cast<std::size_t>(r));
      }
    }
  }
  if (inOpen) ::close(inPipe[1]);
  ::close(outPipe[0]);
  ::close(errPipe[0]);
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  result.PeakKb = usage.ru_maxrss;
  // Shell-style code: a child killed by SIGKILL (9) reports 128 + 9 = 137.
  result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

InterruptedRun RunProgramAndInterrupt(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                                      const std::function<bool()>& ready) {
  // The outputs go to files, so the program never waits on a full pipe.
  char outName[] = "/tmp/pictaro-test-out-XXXXXX";
  char errName[] = "/tmp/pictaro-test-err-XXXXXX";
  // mkstemp creates and opens each file under a unique name, and the descriptors become the
  // child's 1 and 2.
  int outFd = ::mkstemp(outName);
  int errFd = ::mkstemp(errName);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, outFd, 1);
  posix_spawn_file_actions_adddup2(&actions, errFd, 2);
  std::vector<std::string> envStrings = EnvironmentWith(env);
  std::vector<char*> cargv, cenv;
  for (const auto& a : argv) cargv.push_back(const_cast<char*>(a.c_str()));
  cargv.push_back(nullptr);
  for (const auto& e : envStrings) cenv.push_back(const_cast<char*>(e.c_str()));
  cenv.push_back(nullptr);
  // The child starts with SIGINT at its default action, as from a shell.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  // Signals ignored in this process would stay ignored in the child, so SIGINT is reset to its
  // default and the kill below can end it.
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
  pid_t pid;
  int rc = ::posix_spawn(&pid, argv[0].c_str(), &actions, &attr, cargv.data(), cenv.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  ::close(outFd);
  ::close(errFd);
  InterruptedRun result;
  if (rc == 0) {
    int status = 0;
    bool ended = false;
    // waited counts milliseconds in steps of 2, so polling stops after about 120 seconds (60000
    // sleeps of 2 ms) if neither exit nor readiness comes.
    for (int waited = 0; waited < 120000 && !ended; waited += 2) {
      // Exit is checked before ready(), so a child that has already ended is never signalled.
      if (::waitpid(pid, &status, WNOHANG) == pid) {
        ended = true;
      } else if (ready()) {
        ::kill(pid, SIGINT);
        result.Interrupted = true;
        break;
      } else {
        ::usleep(2000);
      }
    }
    // After SIGINT, or when polling ran out, this waits without limit for the child to end.
    if (!ended) ::waitpid(pid, &status, 0);
    result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  } else {
    result.Err = "cannot start " + argv[0] + ": " + std::strerror(rc);
  }
  // The files are read only after the child has ended; after a failed start they add nothing to
  // the start message.
  result.Out += ReadFile(outName);
  result.Err += ReadFile(errName);
  ::unlink(outName);
  ::unlink(errName);
  return result;
}

}  // namespace pictaro::test
