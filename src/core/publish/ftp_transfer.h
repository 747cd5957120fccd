#pragma once
// The FTP client control: one connection to one server, driven by
// operations that return at once and report through events.
//
// The work runs on a thread of the control's own (libcurl, one easy handle
// reused for the whole session, so the control connection stays open between
// operations). Events are put in a queue and delivered, in the order they
// happened, on the thread that calls ProcessEvents or WaitUntilIdle — the
// caller's thread. Properties are read when an operation is requested;
// State, RemotePath and Items change as their events are delivered, so the
// caller always sees them in step with the events it has handled.
//
// Protocols (`Protocol`, TFtpProtocol): plain FTP, FTPS with explicit TLS
// (AUTH TLS, then protected data connections; the password is never sent
// when the server does not agree), FTPS with implicit TLS, and SFTP. Every
// operation means the same over each of them; SFTP has no ASCII mode, so
// text files go unchanged there. FTPS certificates must verify against the
// system's certificate authorities and be issued for the host, unless the
// certificate is the one whose fingerprint is `TrustedFingerprint`. SFTP host
// keys must be in `KnownHostsFile`; an unknown key whose fingerprint is
// `TrustedFingerprint` is added to it. A refused server ends ConnectServer
// with OnConnected's error, and ServerIdentity tells what was refused.
//
// Passwords never leave the control: the FTP dialogue it reports shows the
// PASS command as "PASS ********", and proxy credentials are not reported.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/publish/ftp_listing.h"
#include "core/publish/protocol.h"
#include "core/publish/server_identity.h"

namespace pictaro {

// The connection states; 4 is connected and idle.
enum TFtpState : int {
  fsDisconnected = 0,
  fsConnecting = 1,
  fsSecuring = 2,
  fsAuthenticating = 3,
  fsIdle = 4,
  fsGettingDataChannel = 5,
  fsConnectingDataChannel = 6,
  fsChangingFolder = 7,
  fsCheckingSize = 8,
  fsSettingRestart = 9,
  fsCreatingFolder = 10,
  fsRemoving = 11,
  fsRenaming = 12,
  fsSettingMode = 13,
  fsListing = 14,
  fsReceiving = 15,
  fsSending = 16,
  fsExecuting = 17,
};

// `ProxyType` codes.
enum TFtpProxyType : int { fptNone = 0, fptSocks4 = 1, fptSocks5 = 2, fptSocks4A = 5, fptHttpConnect = 102 };
// A remote file's size and modification time (seconds since 1970, UTC);
// -1 for what the server did not tell.
struct TRemoteStat {
  std::int64_t Size = -1;
  std::int64_t ModifiedTime = -1;
};

// `TransferMode` codes.
enum TFtpTransferMode : int { ftmBinary = 0, ftmAscii = 1 };

class TFtpTransfer {
 public:
  TFtpTransfer();
  ~TFtpTransfer();  // ends the connection; undelivered events are dropped
  TFtpTransfer(const TFtpTransfer&) = delete;
  TFtpTransfer& operator=(const TFtpTransfer&) = delete;

  // Connection properties, taken by ConnectServer.
  std::string Hostname;
  std::string Login;
  std::string Password;
  int Port = 21;
  std::uint16_t Timeout = 60;  // seconds for connecting, each reply and a stalled transfer; 0: no limit
  bool Passive = true;
  TFtpProtocol Protocol = TFtpProtocol::Ftp;
  // FTPS: the SHA-256 fingerprint ("AB:CD:...") of a certificate trusted
  // although it does not verify. SFTP: the fingerprint ("SHA256:...") of a
  // host key to accept, and add to the known hosts, when it is not known.
  std::string TrustedFingerprint;
  // SFTP: the known-hosts file (OpenSSH format).
  std::string KnownHostsFile;
  // SFTP: the private key to log in with (the password also unlocks it);
  // empty: ~/.ssh/id_ed25519, id_ecdsa or id_rsa, whichever exists first.
  std::string KeyFile;
  // FTPS: certificate authorities (PEM) to use instead of the system's.
  std::string CaFile;
  int ProxyType = fptNone;
  std::string ProxyHostname;
  std::string ProxyLogin;
  std::string ProxyPassword;
  int ProxyPort = 1080;
  bool Enabled = true;
  // Taken by each UploadFile.
  int TransferMode = ftmBinary;
  // Taken by each UploadFile: once the file is in place, its modification
  // time is set to the local file's where the server allows it (FTP MFMT,
  // SFTP's attribute change). Not being allowed is no error: TimeKept()
  // tells.
  bool KeepModificationTime = false;

  // Read-only state, in step with the delivered events.
  int State() const { return state_; }
  const std::string& RemotePath() const { return remotePath_; }
  const std::vector<TRemoteItem>& Items() const { return items_; }
  // How the server was identified by the last connection (in step with
  // OnConnected).
  const TServerIdentity& ServerIdentity() const { return identity_; }
  // The error of the last finished operation ("" when it succeeded).
  const std::string& LastError() const { return lastError_; }
  // Operations requested whose end has not been delivered yet.
  bool Busy() const { return pending_ > 0; }
  // Whether the last upload's modification time was set (in step with OnDone).
  bool TimeKept() const { return timeKept_; }
  // The entries of the last ListFolder (in step with its end).
  const std::vector<TRemoteItem>& Listing() const { return listing_; }
  // The result of the last StatFile (in step with its end).
  const TRemoteStat& LastStat() const { return stat_; }
  // Whether the server sets modification times (after QueryTimeSupport):
  // FTP servers that offer MFMT, every SFTP server.
  bool CanSetTimes() const { return canSetTimes_; }

  // Operations. Each is queued and runs after those requested before it.
  void ConnectServer();
  void DisconnectServer();
  // Sends a local file into the current remote folder under its own name (or
  // `remoteName`): first under a temporary name, renamed when complete; the
  // temporary file is removed when the transfer fails or is aborted. A file
  // sent in binary mode is complete only when the server holds as many bytes
  // as the file has (when the server tells its size).
  // With `remoteFolder`, the file goes into that folder (relative paths from
  // the current one) instead; the current folder stays.
  void UploadFile(const std::string& localPath, const std::string& remoteName = {},
                  const std::string& remoteFolder = {});
  // Creates a folder; one that exists already is no error. A refusal ends
  // it with "Cannot create the folder "PATH": " and the server's reply.
  void MakeFolder(const std::string& remotePath);
  // Lists the folder and makes it the current one (relative paths are taken
  // from the current folder).
  void OpenFolder(const std::string& remotePath);
  void RefreshView();
  // Lists a folder without changing the current one or the view: Listing().
  void ListFolder(const std::string& remotePath);
  // Asks for one file's size and modification time: LastStat().
  void StatFile(const std::string& remotePath);
  // Asks whether the server can set modification times: CanSetTimes().
  void QueryTimeSupport();
  // Stops the running transfer and every operation requested so far that
  // has not started. Safe to call from any thread.
  void AbortTransfer();
  static std::string StateText(int state);

  // Events, called on the thread that delivers them.
  std::function<void(int ErrorCode, const std::string& ErrorText)> OnConnected;
  std::function<void()> OnDisconnected;
  std::function<void(int OldState)> OnStateChange;
  std::function<void(std::int64_t Position, std::int64_t Total)> OnProgress;
  std::function<void(int ErrorCode, const std::string& ErrorText)> OnDone;
  std::function<void()> OnAfterViewChange;
  // The server's replies; SFTP has none, so there the control reports what
  // each operation did, with ReplyCode 0.
  std::function<void(const std::string& Command, int ReplyCode, const std::string& ReplyText)> OnFTPReply;

  // Delivers the queued events; waits up to `wait` for the first one when
  // none is queued. True when any event was delivered.
  bool ProcessEvents(std::chrono::milliseconds wait);
  // Delivers events until every requested operation has ended (including
  // those requested by event handlers meanwhile), or `stop` turns true.
  void WaitUntilIdle(const std::atomic<bool>* stop = nullptr);

 private:
  struct Impl;
  struct Event;
  struct Command;
  void Enqueue(Command command);
  void Deliver(Event& event);

  std::unique_ptr<Impl> impl_;
  int state_ = fsDisconnected;
  std::string remotePath_;
  std::vector<TRemoteItem> items_;
  std::string lastError_;
  TServerIdentity identity_;
  int pending_ = 0;
  bool timeKept_ = false;
  bool canSetTimes_ = false;
  std::vector<TRemoteItem> listing_;
  TRemoteStat stat_;
};

}  // namespace pictaro
