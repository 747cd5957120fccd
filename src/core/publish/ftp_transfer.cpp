#include "core/publish/ftp_transfer.h"

#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <curl/curl.h>
#include <deque>
#include <ctime>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "base/ascii.h"
#include "core/platform/folders.h"
#include "core/publish/host_key_check.h"
#include "core/publish/remote_path.h"
#include "core/publish/tls_check.h"
#include "core/settings/enum_member.h"
#include "core/util/name_checks.h"

namespace pictaro {
namespace {

using Clock = std::chrono::steady_clock;

void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The connection settings as they were when ConnectServer was requested.
struct TSettings {
  std::string Host, Login, Password;
  int Port = 21;
  long Timeout = 60;
  bool Passive = true;
  int ProxyType = fptNone;
  std::string ProxyHost, ProxyLogin, ProxyPassword;
  int ProxyPort = 1080;
  TFtpProtocol Protocol = TFtpProtocol::Ftp;
  std::string TrustedFingerprint, KnownHostsFile, KeyFile, CaFile;
};

bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

// An absolute remote path as a URL path, every byte that is not plain or a
// separator as %XX. FTP: the leading "/" as %2F, so the server's root, not
// the login folder, is meant. SFTP paths are absolute already, but one that
// starts with "/~" would mean the home folder: a doubled "/" keeps it literal.
std::string UrlPath(const std::string& absolute, bool sftp) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out = !sftp ? "/%2F" : StartsWith(absolute, "/~") ? "//" : "/";
  for (std::size_t i = 1; i < absolute.size(); ++i) {
    auto c = static_cast<unsigned char>(absolute[i]);
    if (IsUnreserved(c) || c == '/') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// A path as an argument of libcurl's SFTP commands: quoted, with quotes and
// backslashes escaped.
std::string SftpArgument(const std::string& path) {
  std::string out = "\"";
  for (char c : path) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// The private key SFTP logs in with when the profile names none.
std::string DefaultKeyFile() {
  std::string home = HomeFolder();
  for (const char* name : {"id_ed25519", "id_ecdsa", "id_rsa"}) {
    std::string path = home + "/.ssh/" + name;
    if (::access(path.c_str(), R_OK) == 0) return path;
  }
  return {};
}

bool IsHostName(const std::string& host) {
  return !host.empty() && host.find_first_of("/?#@ \t\r\n\\") == std::string::npos;
}

// The state a command puts the connection in while it waits for the reply.
int StateForCommand(std::string_view cmd) {
  std::string verb = AsciiUpper(cmd.substr(0, cmd.find(' ')));
  if (verb == "USER" || verb == "PASS" || verb == "ACCT") return fsAuthenticating;
  if (verb == "AUTH" || verb == "PBSZ" || verb == "PROT") return fsSecuring;
  if (verb == "PASV" || verb == "EPSV" || verb == "PORT" || verb == "EPRT") return fsGettingDataChannel;
  if (verb == "CWD" || verb == "CDUP") return fsChangingFolder;
  if (verb == "SIZE") return fsCheckingSize;
  if (verb == "REST") return fsSettingRestart;
  if (verb == "MKD") return fsCreatingFolder;
  if (verb == "DELE" || verb == "RMD") return fsRemoving;
  if (verb == "RNFR" || verb == "RNTO") return fsRenaming;
  if (verb == "TYPE") return fsSettingMode;
  if (verb == "LIST" || verb == "MLSD" || verb == "NLST") return fsListing;
  if (verb == "RETR") return fsReceiving;
  if (verb == "STOR" || verb == "APPE") return fsSending;
  if (verb == "PWD" || verb == "QUIT") return -1;  // no state of its own
  return fsExecuting;
}

}  // namespace

struct TFtpTransfer::Command {
  enum Kind { Connect, Disconnect, Upload, MakeFolder, OpenFolder, Refresh, List, Stat, Features, Stop } Kind = Stop;
  std::uint64_t Id = 0;
  TSettings Settings;
  std::string Path;
  std::string Name;
  std::string Folder;
  int Mode = ftmBinary;
  bool KeepTime = false;
};

struct TFtpTransfer::Event {
  enum Kind { Connected, Disconnected, StateChange, Progress, Done, ViewChanged, Listed, Stat, Features, Reply, OpEnd }
  Kind = OpEnd;
  int Code = 0;
  int NewState = 0;
  std::int64_t Position = 0, Total = 0;
  std::string Text;
  std::string Command;
  std::string Path;
  std::vector<TRemoteItem> Items;
  TServerIdentity Identity;
};

struct TFtpTransfer::Impl {
  // Shared between the caller and the worker, under `mu`.
  std::mutex mu;
  std::condition_variable commandReady, eventReady;
  std::deque<Command> commands;
  std::deque<Event> events;
  std::atomic<std::uint64_t> lastRequested{0};
  std::atomic<std::uint64_t> abortUpTo{0};
  std::thread worker;

  // The worker's own.
  CURL* curl = nullptr;
  CURLM* multi = nullptr;
  bool alive = false;  // the control connection survived the last request
  TSettings s;
  TTlsCheck tls;
  THostKeyCheck hostKey;
  bool connected = false;
  int state = fsDisconnected;
  std::string path = "/";
  bool mlsdUnsupported = false;
  std::uint64_t runningId = 0;
  bool inCleanup = false;
  char errbuf[CURL_ERROR_SIZE] = {};
  // One request's reply tracking.
  std::string lastCommand, multiLine;
  int lastReplyCode = 0, errorReplyCode = 0;
  std::string errorReplyText;
  // The size the server gave in reply to SIZE; -1 without one.
  std::int64_t sizeReply = -1;
  // The server's reply to FEAT.
  std::string featReply;
  // Whether the running upload's modification time was set.
  bool timeKept = false;
  // One request's data.
  std::string body;
  std::FILE* upload = nullptr;
  bool ascii = false;
  std::int64_t fileSize = 0, fileRead = 0;
  Clock::time_point lastProgress;

  ~Impl() { CloseHandle(); }

  void Push(Event e) {
    {
      std::lock_guard lock(mu);
      events.push_back(std::move(e));
    }
    eventReady.notify_one();
  }

  void PushDisconnected() {
    Event e;
    e.Kind = Event::Disconnected;
    Push(std::move(e));
  }

  void SetState(int next) {
    if (next < 0 || next == state) return;
    Event e;
    e.Kind = Event::StateChange;
    e.NewState = next;
    e.Code = state;
    state = next;
    Push(std::move(e));
  }

  bool AbortRequested() const { return !inCleanup && runningId <= abortUpTo.load(); }

  void CloseHandle() {
    if (multi) curl_multi_cleanup(multi);  // sends QUIT on the open connection
    if (curl) curl_easy_cleanup(curl);
    multi = nullptr;
    curl = nullptr;
    connected = false;
  }

  bool Sftp() const { return s.Protocol == TFtpProtocol::Sftp; }

  std::string BaseUrl() const {
    std::string host = s.Host.find(':') != std::string::npos ? "[" + s.Host + "]" : s.Host;
    const char* scheme = s.Protocol == TFtpProtocol::FtpsImplicit ? "ftps://" : Sftp() ? "sftp://" : "ftp://";
    return scheme + host + ":" + std::to_string(s.Port);
  }

  std::string Url(const std::string& absolute) const { return BaseUrl() + UrlPath(absolute, Sftp()); }

  // SFTP has no replies to log: the control says what an operation did.
  void Note(const std::string& text) {
    Event e;
    e.Kind = Event::Reply;
    e.Command = "SFTP";
    e.Text = text;
    Push(std::move(e));
  }

  // --- libcurl callbacks -------------------------------------------------

  static int OnDebug(CURL*, curl_infotype type, char* data, size_t size, void* self) {
    auto* me = static_cast<Impl*>(self);
    std::string_view text(data, size);
    if (type == CURLINFO_HEADER_OUT) me->CommandSent(text);
    else if (type == CURLINFO_HEADER_IN) me->ReplyReceived(text);
    return 0;
  }

  void CommandSent(std::string_view text) {
    std::string_view line = text.substr(0, text.find_first_of("\r\n"));
    // An HTTP proxy's CONNECT request carries the proxy credentials in its
    // headers; it is not part of the FTP dialogue.
    if (StartsWith(line, "CONNECT ")) return;
    std::string verb = AsciiUpper(line.substr(0, line.find(' ')));
    lastCommand = verb == "PASS" ? "PASS ********" : std::string(line);
    SetState(StateForCommand(line));
  }

  void ReplyReceived(std::string_view text) {
    while (!text.empty()) {
      auto nl = text.find('\n');
      std::string_view line = text.substr(0, nl);
      text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      ReplyLine(line);
    }
  }

  void ReplyLine(std::string_view line) {
    bool coded = line.size() >= 3 && std::isdigit(static_cast<unsigned char>(line[0])) &&
                 std::isdigit(static_cast<unsigned char>(line[1])) && std::isdigit(static_cast<unsigned char>(line[2]));
    bool final = coded && (line.size() == 3 || line[3] == ' ');
    if (!final) {
      // The first and middle lines of a multi-line reply; other lines (an
      // HTTP proxy's answer) are not FTP replies.
      if ((coded && line.size() > 3 && line[3] == '-') || !multiLine.empty())
        multiLine += std::string(line) + "\n";
      return;
    }
    int code = (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
    Event e;
    e.Kind = Event::Reply;
    e.Code = code;
    e.Command = lastCommand;
    e.Text = multiLine + std::string(line);
    multiLine.clear();
    lastReplyCode = code;
    if (code == 213 && StartsWith(lastCommand, "SIZE ")) {
      std::string digits(Trim(line.substr(4)));
      char* end = nullptr;
      long long n = std::strtoll(digits.c_str(), &end, 10);
      if (!digits.empty() && end && *end == '\0' && n >= 0) sizeReply = n;
    }
    if (StartsWith(lastCommand, "FEAT")) featReply = e.Text;
    if (code >= 400) {
      errorReplyCode = code;
      errorReplyText = std::string(line);
    }
    Push(std::move(e));
  }

  static size_t OnWrite(char* data, size_t size, size_t count, void* self) {
    auto* me = static_cast<Impl*>(self);
    constexpr std::size_t kMaxListing = 64u << 20;  // a folder listing larger than this is not a listing
    if (me->body.size() + size * count > kMaxListing) return 0;
    me->body.append(data, size * count);
    return size * count;
  }

  // Reads the file. In ASCII mode libcurl turns every LF into CR LF, the
  // network form of a line end; a CR LF line end of the file is handed over
  // as LF so that it does not go out as CR CR LF.
  static size_t OnRead(char* buffer, size_t size, size_t count, void* self) {
    auto* me = static_cast<Impl*>(self);
    std::size_t room = size * count;
    if (!me->ascii) {
      std::size_t n = std::fread(buffer, 1, room, me->upload);
      if (n == 0 && std::ferror(me->upload)) return CURL_READFUNC_ABORT;
      me->fileRead += static_cast<std::int64_t>(n);
      return n;
    }
    std::size_t out = 0;
    while (out < room) {
      int c = std::getc(me->upload);
      if (c == EOF) break;
      ++me->fileRead;
      if (c == '\r') {
        int next = std::getc(me->upload);
        if (next != EOF) std::ungetc(next, me->upload);
        if (next == '\n') continue;
      }
      buffer[out++] = static_cast<char>(c);
    }
    if (out == 0 && std::ferror(me->upload)) return CURL_READFUNC_ABORT;
    return out;
  }

  static int OnProgressTick(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* me = static_cast<Impl*>(self);
    if (me->AbortRequested()) return 1;
    if (me->upload) me->ReportProgress(false);
    return 0;
  }

  void ReportProgress(bool force) {
    auto now = Clock::now();
    if (!force && now - lastProgress < std::chrono::milliseconds(100)) return;
    lastProgress = now;
    Event e;
    e.Kind = Event::Progress;
    e.Position = fileRead;
    e.Total = fileSize;
    Push(std::move(e));
  }

  // --- one request -------------------------------------------------------

  void Prepare(const std::string& url) {
    curl_easy_reset(curl);  // keeps the open connection
    errbuf[0] = '\0';
    lastReplyCode = errorReplyCode = 0;
    errorReplyText.clear();
    sizeReply = -1;
    multiLine.clear();
    body.clear();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, &Impl::OnDebug);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, this);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Impl::OnProgressTick);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Impl::OnWrite);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(curl, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_SINGLECWD));
    curl_easy_setopt(curl, CURLOPT_TCP_KEEPALIVE, 1L);
    if (!s.Login.empty()) curl_easy_setopt(curl, CURLOPT_USERNAME, s.Login.c_str());
    if (!s.Login.empty() || !s.Password.empty()) curl_easy_setopt(curl, CURLOPT_PASSWORD, s.Password.c_str());
    if (s.Timeout > 0) {
      curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, s.Timeout);
      curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, s.Timeout);
      curl_easy_setopt(curl, CURLOPT_ACCEPTTIMEOUT_MS, s.Timeout * 1000);
      curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
      curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, s.Timeout);
    }
    SetProxy();
    SetSecurity();
  }

  void SetProxy() {
    if (s.ProxyType == fptNone) {
      // Not even a proxy from the environment: the profile says "no proxy".
      curl_easy_setopt(curl, CURLOPT_PROXY, "");
      if (!s.Passive) curl_easy_setopt(curl, CURLOPT_FTPPORT, "-");
      return;
    }
    long type = CURLPROXY_HTTP;
    switch (s.ProxyType) {
      case fptSocks4: type = CURLPROXY_SOCKS4; break;
      case fptSocks4A: type = CURLPROXY_SOCKS4A; break;
      case fptSocks5: type = CURLPROXY_SOCKS5_HOSTNAME; break;
      default: break;
    }
    curl_easy_setopt(curl, CURLOPT_PROXY, s.ProxyHost.c_str());
    curl_easy_setopt(curl, CURLOPT_PROXYPORT, static_cast<long>(s.ProxyPort));
    curl_easy_setopt(curl, CURLOPT_PROXYTYPE, type);
    if (type == CURLPROXY_HTTP) curl_easy_setopt(curl, CURLOPT_HTTPPROXYTUNNEL, 1L);
    if (!s.ProxyLogin.empty()) {
      curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, s.ProxyLogin.c_str());
      curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, s.ProxyPassword.c_str());
    }
    // Data connections in active mode would come from the server straight
    // to this computer, around the proxy: through a proxy they are passive.
  }

  // Runs the request. The multi interface with a short poll keeps libcurl
  // from sleeping a whole second while it waits for a data connection
  // whose socket it does not watch; the multi handle also holds the open
  // control connection between requests.
  CURLcode Perform() {
    if (!multi) multi = curl_multi_init();
    curl_multi_add_handle(multi, curl);
    int running = 1;
    while (running) {
      if (curl_multi_perform(multi, &running) != CURLM_OK) break;
      if (running) curl_multi_poll(multi, nullptr, 0, 10, nullptr);
    }
    CURLcode rc = CURLE_GOT_NOTHING;
    int queued = 0;
    while (CURLMsg* m = curl_multi_info_read(multi, &queued))
      if (m->msg == CURLMSG_DONE) rc = m->data.result;
    curl_socket_t sock = CURL_SOCKET_BAD;
    alive = curl_easy_getinfo(curl, CURLINFO_ACTIVESOCKET, &sock) == CURLE_OK && sock != CURL_SOCKET_BAD;
    curl_multi_remove_handle(multi, curl);
    return rc;
  }

  std::string ErrorText(CURLcode rc) const {
    if (rc == CURLE_ABORTED_BY_CALLBACK) return "Transfer aborted.";
    if (rc == CURLE_USE_SSL_FAILED)
      return "The server " + s.Host + " does not offer FTP over TLS" +
             (errorReplyCode ? " (" + errorReplyText + ")" : std::string()) + "; the password was not sent.";
    if (errorReplyCode) return errorReplyText;
    if (rc == CURLE_OPERATION_TIMEDOUT)
      return "No answer from " + s.Host + ":" + std::to_string(s.Port) + " within " + std::to_string(s.Timeout) +
             " seconds.";
    std::string text = errbuf[0] ? std::string(errbuf) : std::string(curl_easy_strerror(rc));
    if (rc == CURLE_SSL_CONNECT_ERROR) return "The secure connection to " + s.Host + " failed: " + text;
    return text;
  }

  void EndOfRequest() {
    if (connected && !alive) {
      CloseHandle();
      SetState(fsDisconnected);
      PushDisconnected();
    } else if (connected) {
      SetState(fsIdle);
    }
  }

  // TLS for FTPS, the login and host-key check for SFTP.
  void SetSecurity() {
    if (IsTlsProtocol(s.Protocol)) {
      // Explicit: AUTH TLS, then PBSZ/PROT P; the login is not sent when the
      // server refuses. Implicit (ftps://) is protected from the start.
      curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
      curl_easy_setopt(curl, CURLOPT_FTPSSLAUTH, static_cast<long>(CURLFTPAUTH_TLS));
      tls.Install(curl, s.CaFile);
    } else if (Sftp()) {
      curl_easy_setopt(curl, CURLOPT_SSH_AUTH_TYPES, static_cast<long>(CURLSSH_AUTH_PUBLICKEY | CURLSSH_AUTH_PASSWORD |
                                                                         CURLSSH_AUTH_KEYBOARD | CURLSSH_AUTH_AGENT));
      std::string key = s.KeyFile.empty() ? DefaultKeyFile() : s.KeyFile;
      if (!key.empty()) {
        curl_easy_setopt(curl, CURLOPT_SSH_PRIVATE_KEYFILE, key.c_str());
        // Empty: libssh2 derives the public key from the private one.
        curl_easy_setopt(curl, CURLOPT_SSH_PUBLIC_KEYFILE, "");
        curl_easy_setopt(curl, CURLOPT_KEYPASSWD, s.Password.c_str());
      }
      hostKey.Install(curl);
    }
  }

  TServerIdentity Identity() const {
    if (IsTlsProtocol(s.Protocol)) return tls.Result();
    if (Sftp()) return hostKey.Result();
    return {};
  }

  // --- operations --------------------------------------------------------

  std::string DoConnect(const Command& c) {
    CloseHandle();
    s = c.Settings;
    path = "/";
    mlsdUnsupported = false;
    tls.Reset(s.Host, s.TrustedFingerprint);
    hostKey.Reset(s.Host, s.Port, s.KnownHostsFile, s.TrustedFingerprint);
    SetState(fsConnecting);
    Event done;
    done.Kind = Event::Connected;
    if (!IsHostName(s.Host)) {
      done.Code = CURLE_URL_MALFORMAT;
      done.Text = "\"" + s.Host + "\" is not a server address.";
    } else if (s.Port < 1 || s.Port > 65535) {
      done.Code = CURLE_URL_MALFORMAT;
      done.Text = "Port " + std::to_string(s.Port) + " is not a port number (1 to 65535).";
    } else if (!IsKnownProtocol(s.Protocol)) {
      done.Code = CURLE_UNSUPPORTED_PROTOCOL;
      done.Text = "Unknown transfer protocol " + std::to_string(StoredNumber(s.Protocol)) + ".";
    } else {
      curl = curl_easy_init();
      // SFTP: "/~/" is the login (home) folder.
      Prepare(BaseUrl() + (Sftp() ? "/~/" : "/"));
      curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
      CURLcode rc = Perform();
      done.Identity = Identity();
      if (rc == CURLE_OK) {
        char* entry = nullptr;
        curl_easy_getinfo(curl, CURLINFO_FTP_ENTRY_PATH, &entry);
        path = ResolveRemotePath("/", entry ? entry : "/");
        connected = true;
        if (Sftp()) Note("Logged in to " + s.Host + ":" + std::to_string(s.Port) + " over SFTP; folder " + path);
      } else {
        done.Code = rc;
        done.Text = done.Identity.Refused() ? RefusalText(done.Identity) : ErrorText(rc);
      }
    }
    if (connected) {
      SetState(fsIdle);
      done.Path = path;
      Push(std::move(done));
      return {};
    }
    std::string error = done.Text;
    CloseHandle();
    SetState(fsDisconnected);
    Push(std::move(done));
    PushDisconnected();
    return error;
  }

  void DoDisconnect() {
    if (!curl) return;
    CloseHandle();
    SetState(fsDisconnected);
    PushDisconnected();
  }

  bool RequireConnection(std::string* error) {
    if (connected) return true;
    *error = "Not connected to the server.";
    return false;
  }

  // Lists `folder`; on success it becomes the current folder (with `change`;
  // otherwise the entries go to Listing() only).
  std::string DoList(const std::string& folder, bool change = true) {
    std::string error;
    if (!RequireConnection(&error)) return error;
    if (!IsSafeFtpArgument(folder)) return "The folder name holds a line break.";
    // SFTP lists in the "ls -l" form; FTP tries MLSD first.
    if (Sftp()) {
      mlsdUnsupported = true;
      SetState(fsListing);
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
      Prepare(Url(folder) + "/");
      if (!mlsdUnsupported) curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "MLSD");
      CURLcode rc = Perform();
      if (rc == CURLE_OK) {
        Event e;
        e.Kind = change ? Event::ViewChanged : Event::Listed;
        e.Path = folder;
        e.Items = mlsdUnsupported ? ParseListListing(body) : ParseMlsdListing(body);
        if (change) path = folder;
        if (Sftp()) Note("Listed " + folder + " (" + std::to_string(e.Items.size()) + " entries)");
        Push(std::move(e));
        EndOfRequest();
        return {};
      }
      // A server that does not know MLSD says so with 500 or 502; LIST then.
      bool unknownCommand = !mlsdUnsupported && (errorReplyCode == 500 || errorReplyCode == 502) &&
                            StartsWith(lastCommand, "MLSD");
      if (!unknownCommand) {
        error = ErrorText(rc);
        break;
      }
      mlsdUnsupported = true;
    }
    if (Sftp()) Note("Cannot list " + folder + ": " + error);
    EndOfRequest();
    return error;
  }

  // The raw commands of one step, in the protocol's words.
  std::vector<std::string> MakeFolderCommands(const std::string& folder) const {
    if (Sftp()) return {"mkdir " + SftpArgument(folder)};
    return {"MKD " + folder};
  }
  std::vector<std::string> RenameCommands(const std::string& from, const std::string& to) const {
    if (Sftp()) return {"rename " + SftpArgument(from) + " " + SftpArgument(to)};
    return {"RNFR " + from, "RNTO " + to};
  }
  // With `mayFail`, a refusal does not fail the request.
  std::string DeleteCommand(const std::string& file, bool mayFail) const {
    return std::string(mayFail ? "*" : "") + (Sftp() ? "rm " + SftpArgument(file) : "DELE " + file);
  }

  // Sends raw commands. A command starting with "*" may fail without
  // failing the request. Over FTP they go after the CWD to the current
  // folder, as post-transfer commands: libcurl gives up the control
  // connection when a command sent before the transfer is refused, but
  // keeps it when a post-transfer one is, and a refusal (a folder that
  // exists, a rename onto an existing name) must not cost the session.
  CURLcode Quote(const std::vector<std::string>& commands, int sftpState = fsExecuting) {
    curl_slist* list = nullptr;
    for (const auto& c : commands) list = curl_slist_append(list, c.c_str());
    if (Sftp()) SetState(sftpState);
    Prepare(Url(path) + "/");
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(curl, Sftp() ? CURLOPT_QUOTE : CURLOPT_POSTQUOTE, list);
    CURLcode rc = Perform();
    curl_slist_free_all(list);
    return rc;
  }

  // Whether `folder` exists and can be entered: FTP changes into it (the
  // next request changes back), SFTP lists it.
  bool FolderExists(const std::string& folder) {
    Prepare(Url(folder) + "/");
    if (!Sftp()) curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    return Perform() == CURLE_OK;
  }

  // A folder that exists already is not an error: servers refuse to create
  // it, some (vsftpd) also when it lies outside what the user may write,
  // such as /home above the login folder; the refusal then counts only when
  // the folder is not there.
  std::string DoMakeFolder(const std::string& folder) {
    std::string error;
    if (!RequireConnection(&error)) return error;
    if (!IsSafeFtpArgument(folder)) return "The folder name holds a line break.";
    CURLcode rc = Quote(MakeFolderCommands(folder), fsCreatingFolder);
    bool existed = false;
    if (rc != CURLE_OK) {
      std::string refusal = ErrorText(rc);
      if (rc == CURLE_QUOTE_ERROR && alive && FolderExists(folder)) existed = true;
      else error = "Cannot create the folder \"" + folder + "\": " + refusal;
    }
    if (Sftp()) Note(existed ? "Folder " + folder + " exists" : error.empty() ? "Created folder " + folder : error);
    EndOfRequest();
    return error;
  }

  // One file's size and modification time: FTP asks with MDTM and SIZE,
  // SFTP looks at the file.
  std::string DoStat(const std::string& file) {
    std::string error;
    if (!RequireConnection(&error)) return error;
    if (!IsSafeFtpArgument(file)) return "The file name holds a line break.";
    if (Sftp()) SetState(fsCheckingSize);
    Prepare(Url(file));
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(curl, CURLOPT_FILETIME, 1L);
    CURLcode rc = Perform();
    Event e;
    e.Kind = Event::Stat;
    if (rc == CURLE_OK) {
      curl_off_t size = -1, time = -1;
      if (curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &size) == CURLE_OK) e.Position = size;
      else e.Position = -1;
      if (curl_easy_getinfo(curl, CURLINFO_FILETIME_T, &time) == CURLE_OK) e.Total = time;
      else e.Total = -1;
    } else {
      e.Position = e.Total = -1;
      error = ErrorText(rc);
    }
    Push(std::move(e));
    EndOfRequest();
    return error;
  }

  // Whether the server sets modification times: FTP servers that list MFMT
  // among their features; SFTP has it in the protocol.
  std::string DoFeatures() {
    std::string error;
    if (!RequireConnection(&error)) return error;
    Event e;
    e.Kind = Event::Features;
    if (Sftp()) {
      e.Code = 1;
    } else {
      featReply.clear();
      Quote({"*FEAT"});
      std::string upper = AsciiUpper(featReply);
      e.Code = upper.find("\nMFMT") != std::string::npos || upper.find(" MFMT") != std::string::npos ? 1 : 0;
    }
    Push(std::move(e));
    EndOfRequest();
    return error;
  }

  // Sets the modification time of the uploaded `target` to `mtime`. False
  // when the server does not allow it.
  bool SetRemoteTime(const std::string& target, std::int64_t mtime) {
    std::time_t t = static_cast<std::time_t>(mtime);
    std::tm tm{};
    if (!gmtime_r(&t, &tm)) return false;
    char stamp[64];
    if (Sftp()) {
      // libcurl's date reader takes the HTTP form; names are not localised.
      static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
      static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
      std::snprintf(stamp, sizeof stamp, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[tm.tm_wday % 7], tm.tm_mday,
                    kMonths[tm.tm_mon % 12], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
      return Quote({"mtime " + SftpArgument(stamp) + " " + SftpArgument(target)}) == CURLE_OK;
    }
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d%02d%02d%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    return Quote({"*MFMT " + std::string(stamp) + " " + target}) == CURLE_OK && errorReplyCode == 0;
  }

  // After a failed upload: the temporary file goes; when only the rename
  // over the old file was refused (some servers, and SFTP's protocol, do not
  // rename onto an existing name), the old file is replaced instead.
  std::string CleanUpAfterUpload(CURLcode rc, const std::string& temp, const std::string& target) {
    std::string error = ErrorText(rc);
    inCleanup = true;
    if (rc == CURLE_QUOTE_ERROR) {
      std::vector<std::string> replace = {DeleteCommand(target, false)};
      for (auto& c : RenameCommands(temp, target)) replace.push_back(c);
      if (Quote(replace, fsRenaming) == CURLE_OK) error.clear();
    }
    if (!error.empty()) Quote({DeleteCommand(temp, true)}, fsRemoving);
    inCleanup = false;
    return error;
  }

  // The size of the uploaded file `temp` on the server, -1 when the server
  // does not tell.
  std::int64_t StoredSize(const std::string& temp) {
    if (!Sftp()) return sizeReply;  // the reply to the SIZE after the transfer
    Prepare(Url(temp));
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    if (Perform() != CURLE_OK) return -1;
    curl_off_t size = -1;
    if (curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &size) != CURLE_OK) return -1;
    return size;
  }

  // Empty when the server holds as many bytes as were sent (or does not say
  // how many it holds), else why the file does not count as arrived.
  std::string CheckStoredSize(const std::string& temp, const std::string& name) {
    std::int64_t stored = StoredSize(temp);
    if (stored < 0 || stored == fileSize) return {};
    return "The server kept " + std::to_string(stored) + " bytes of " + name + ", which has " +
           std::to_string(fileSize) + ": the transfer broke off before the end although the server reported it "
           "complete, so the file was not stored.";
  }

  std::string DoUpload(const Command& c) {
    timeKept = false;
    std::string error;
    if (!RequireConnection(&error)) return error;
    std::string name = c.Name.empty() ? ExtractFileName(c.Path) : c.Name;
    if (name.empty() || name.find('/') != std::string::npos || !IsSafeFtpArgument(name))
      return "\"" + name + "\" cannot be a remote file name.";
    upload = std::fopen(c.Path.c_str(), "rb");
    if (!upload) return "Cannot read " + c.Path + ": " + std::strerror(errno);
    struct stat info {};
    std::int64_t localTime = ::fstat(fileno(upload), &info) == 0 ? static_cast<std::int64_t>(info.st_mtime) : -1;
    std::fseek(upload, 0, SEEK_END);
    fileSize = std::ftell(upload);
    std::fseek(upload, 0, SEEK_SET);
    fileRead = 0;
    // SFTP has no text mode: files go as they are.
    ascii = c.Mode == ftmAscii && !Sftp();
    lastProgress = Clock::now() - std::chrono::seconds(1);

    std::string folder = c.Folder.empty() ? path : ResolveRemotePath(path, c.Folder);
    if (!IsSafeFtpArgument(folder)) {
      std::fclose(upload);
      upload = nullptr;
      return "The folder name holds a line break.";
    }
    std::string target = JoinRemotePath(folder, name);
    std::string temp = JoinRemotePath(folder, "." + name + ".part");
    // A binary file must arrive with its size (in ASCII mode the server's
    // line ends change it): a server may answer 226 for a file whose data
    // connection was cut short (a TLS data connection closed with a reset),
    // keeping only what it had read. FTP asks with SIZE right after the
    // transfer, SFTP with a separate request.
    bool checkSize = !ascii;
    curl_slist* after = nullptr;
    if (checkSize && !Sftp()) after = curl_slist_append(after, ("*SIZE " + temp).c_str());
    if (Sftp()) SetState(fsSending);
    Prepare(Url(temp));
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, &Impl::OnRead);
    curl_easy_setopt(curl, CURLOPT_READDATA, this);
    curl_easy_setopt(curl, CURLOPT_TRANSFERTEXT, ascii ? 1L : 0L);
    if (!ascii) curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(fileSize));
    curl_easy_setopt(curl, CURLOPT_POSTQUOTE, after);
    CURLcode rc = Perform();
    curl_slist_free_all(after);
    std::fclose(upload);
    upload = nullptr;
    if (rc == CURLE_OK && checkSize) error = CheckStoredSize(temp, name);
    if (!error.empty()) {
      inCleanup = true;
      Quote({DeleteCommand(temp, true)}, fsRemoving);
      inCleanup = false;
    } else {
      if (rc == CURLE_OK) {
        ReportProgress(true);
        rc = Quote(RenameCommands(temp, target), fsRenaming);
      }
      if (rc != CURLE_OK) error = CleanUpAfterUpload(rc, temp, target);
    }
    if (error.empty() && c.KeepTime && localTime >= 0 && alive) {
      // The file is in place: a cancel from now on does not undo it.
      inCleanup = true;
      timeKept = SetRemoteTime(target, localTime);
      inCleanup = false;
    }
    if (Sftp())
      Note(error.empty() ? "Stored " + target + " (" + std::to_string(fileSize) + " bytes)"
                         : "Cannot store " + target + ": " + error);
    EndOfRequest();
    return error;
  }

  void Finish(const Command& c, const std::string& error, bool done) {
    if (done) {
      Event e;
      e.Kind = Event::Done;
      e.Code = error.empty() ? 0 : 1;
      e.NewState = timeKept ? 1 : 0;
      e.Text = error;
      Push(std::move(e));
    }
    Event end;
    end.Kind = Event::OpEnd;
    end.Text = error;
    end.Code = static_cast<int>(c.Id & 0x7fffffff);
    Push(std::move(end));
  }

  void Run(const Command& c) {
    runningId = c.Id;
    bool aborted = AbortRequested() && (c.Kind == Command::Upload || c.Kind == Command::OpenFolder ||
                                         c.Kind == Command::Refresh || c.Kind == Command::MakeFolder ||
                                         c.Kind == Command::List || c.Kind == Command::Stat);
    std::string error;
    if (aborted) {
      error = "Transfer aborted.";
    } else {
      switch (c.Kind) {
        case Command::Connect: error = DoConnect(c); break;
        case Command::Disconnect: DoDisconnect(); break;
        case Command::Upload: error = DoUpload(c); break;
        case Command::MakeFolder: error = DoMakeFolder(ResolveRemotePath(path, c.Path)); break;
        case Command::OpenFolder: error = DoList(ResolveRemotePath(path, c.Path)); break;
        case Command::Refresh: error = DoList(path); break;
        case Command::List: error = DoList(ResolveRemotePath(path, c.Path), false); break;
        case Command::Stat: error = DoStat(ResolveRemotePath(path, c.Path)); break;
        case Command::Features: error = DoFeatures(); break;
        case Command::Stop: break;
      }
    }
    Finish(c, error, c.Kind == Command::Upload);
    runningId = 0;
  }

  void Loop() {
    for (;;) {
      Command c;
      {
        std::unique_lock lock(mu);
        commandReady.wait(lock, [&] { return !commands.empty(); });
        c = std::move(commands.front());
        commands.pop_front();
      }
      if (c.Kind == Command::Stop) break;
      Run(c);
    }
    CloseHandle();
  }
};

TFtpTransfer::TFtpTransfer() : impl_(std::make_unique<Impl>()) {
  GlobalInit();
  impl_->worker = std::thread([this] { impl_->Loop(); });
}

TFtpTransfer::~TFtpTransfer() {
  {
    std::lock_guard lock(impl_->mu);
    impl_->commands.clear();
    Command stop;
    stop.Kind = Command::Stop;
    impl_->commands.push_back(stop);
  }
  impl_->abortUpTo = ~std::uint64_t(0) >> 1;
  impl_->commandReady.notify_one();
  impl_->worker.join();
}

void TFtpTransfer::Enqueue(Command command) {
  command.Id = impl_->lastRequested.load() + 1;
  impl_->lastRequested.store(command.Id);
  ++pending_;
  {
    std::lock_guard lock(impl_->mu);
    impl_->commands.push_back(std::move(command));
  }
  impl_->commandReady.notify_one();
}

void TFtpTransfer::ConnectServer() {
  Command c;
  c.Kind = Command::Connect;
  c.Settings = TSettings{Hostname,      Login,         Password,       Port,          static_cast<long>(Timeout),
                         Passive,       ProxyType,     ProxyHostname,  ProxyLogin,    ProxyPassword,
                         ProxyPort,     Protocol,      TrustedFingerprint, KnownHostsFile, KeyFile,
                         CaFile};
  Enqueue(std::move(c));
}

void TFtpTransfer::DisconnectServer() {
  Command c;
  c.Kind = Command::Disconnect;
  Enqueue(std::move(c));
}

void TFtpTransfer::UploadFile(const std::string& localPath, const std::string& remoteName,
                              const std::string& remoteFolder) {
  Command c;
  c.Kind = Command::Upload;
  c.Path = localPath;
  c.Name = remoteName;
  c.Folder = remoteFolder;
  c.Mode = TransferMode;
  c.KeepTime = KeepModificationTime;
  Enqueue(std::move(c));
}

void TFtpTransfer::ListFolder(const std::string& remotePath) {
  Command c;
  c.Kind = Command::List;
  c.Path = remotePath;
  Enqueue(std::move(c));
}

void TFtpTransfer::StatFile(const std::string& remotePath) {
  Command c;
  c.Kind = Command::Stat;
  c.Path = remotePath;
  Enqueue(std::move(c));
}

void TFtpTransfer::QueryTimeSupport() {
  Command c;
  c.Kind = Command::Features;
  Enqueue(std::move(c));
}

void TFtpTransfer::MakeFolder(const std::string& remotePath) {
  Command c;
  c.Kind = Command::MakeFolder;
  c.Path = remotePath;
  Enqueue(std::move(c));
}

void TFtpTransfer::OpenFolder(const std::string& remotePath) {
  Command c;
  c.Kind = Command::OpenFolder;
  c.Path = remotePath;
  Enqueue(std::move(c));
}

void TFtpTransfer::RefreshView() {
  Command c;
  c.Kind = Command::Refresh;
  Enqueue(std::move(c));
}

void TFtpTransfer::AbortTransfer() { impl_->abortUpTo.store(impl_->lastRequested.load()); }

std::string TFtpTransfer::StateText(int state) {
  static const char* const kTexts[] = {
      "Disconnected from server.",      "Connecting to server.",
      "Initializing secure connection.", "Sending authentication data.",
      "Connected to server - idle.",    "Getting data channel.",
      "Connecting data channel.",       "Changing current directory.",
      "Checking remote file size.",     "Setting restart position.",
      "Creating directory on the server.", "Removing file or directory.",
      "Renaming file on the server.",   "Setting transfer mode.",
      "Downloading directory list from the server.", "Receiving data from server.",
      "Sending data to server.",        "Executing command on server.",
  };
  if (state < 0 || state >= static_cast<int>(std::size(kTexts))) return {};
  return kTexts[state];
}

void TFtpTransfer::Deliver(Event& e) {
  switch (e.Kind) {
    case Event::Connected:
      if (e.Code == 0) remotePath_ = e.Path;
      identity_ = std::move(e.Identity);
      if (OnConnected) OnConnected(e.Code, e.Text);
      break;
    case Event::Disconnected:
      items_.clear();
      if (OnDisconnected) OnDisconnected();
      break;
    case Event::StateChange: {
      int old = state_;
      state_ = e.NewState;
      if (OnStateChange) OnStateChange(old);
      break;
    }
    case Event::Progress:
      if (OnProgress) OnProgress(e.Position, e.Total);
      break;
    case Event::Done:
      timeKept_ = e.NewState != 0;
      if (OnDone) OnDone(e.Code, e.Text);
      break;
    case Event::ViewChanged:
      remotePath_ = e.Path;
      items_ = std::move(e.Items);
      if (OnAfterViewChange) OnAfterViewChange();
      break;
    case Event::Listed:
      listing_ = std::move(e.Items);
      break;
    case Event::Stat:
      stat_ = TRemoteStat{e.Position, e.Total};
      break;
    case Event::Features:
      canSetTimes_ = e.Code != 0;
      break;
    case Event::Reply:
      if (OnFTPReply) OnFTPReply(e.Command, e.Code, e.Text);
      break;
    case Event::OpEnd:
      lastError_ = e.Text;
      if (pending_ > 0) --pending_;
      break;
  }
}

bool TFtpTransfer::ProcessEvents(std::chrono::milliseconds wait) {
  std::deque<Event> batch;
  {
    std::unique_lock lock(impl_->mu);
    if (impl_->events.empty() && wait.count() > 0)
      impl_->eventReady.wait_for(lock, wait, [&] { return !impl_->events.empty(); });
    batch.swap(impl_->events);
  }
  for (auto& e : batch) Deliver(e);
  return !batch.empty();
}

void TFtpTransfer::WaitUntilIdle(const std::atomic<bool>* stop) {
  while (pending_ > 0 && !(stop && stop->load())) ProcessEvents(std::chrono::milliseconds(200));
  // Events that arrived with the last operation's end.
  ProcessEvents(std::chrono::milliseconds(0));
}

}  // namespace pictaro
