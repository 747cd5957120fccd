/*
 * Drives one upload to a remote server through a TFtpTransfer control. Prepare copies a profile
 * and its firewall into the control and splits the files into text and binary lists; Connect opens
 * the connection and may ask once to trust an unknown server; UploadFilesHere sends the text
 * files, then the binary ones, below the current remote folder. The control's events, wired in the
 * constructor, feed the observer, and OnDone sets fileDone_, which SendOne polls while pumping
 * events. The other operations issue control commands and wait with WaitUntilIdle before reading
 * State, LastError or listings.
 */
#include "core/publish/upload_session.h"

#include <algorithm>

#include "base/file_error.h"
#include "core/publish/binary_extensions.h"
#include "core/publish/firewall.h"
#include "core/publish/known_hosts.h"
#include "core/publish/remote_path.h"
#include "core/publish/remote_tree.h"
#include "core/settings/enum_member.h"
#include "core/settings/ini_file.h"
#include "core/util/name_checks.h"

namespace pictaro {
namespace {

constexpr const char* kCaption = "FTP Upload";

// "host:port" in a proxy server field; a lone IPv6 address has more colons.
void SplitHostPort(const std::string& text, std::string* host, int* port) {
  *host = text;
  auto colon = text.rfind(':');
  // Only a single colon splits: "proxy:8080" gives host proxy and port 8080, while "::1" or
  // "fe80::2" keep the whole text as host and leave the port untouched.
  if (colon == std::string::npos || text.find(':') != colon) return;
  auto n = ParseIniInteger(text.substr(colon + 1));
  // A port that is not a number or lies outside 1..65535 leaves the whole text as host and *port
  // as given.
  if (!n || *n < 1 || *n > 65535) return;
  *host = text.substr(0, colon);
  *port = *n;
}

// -1 marks a firewall type with no proxy kind; SetProxy refuses such firewalls instead of
// connecting directly.
int ProxyTypeFor(TFirewallType firewallType) {
  switch (firewallType) {
    case TFirewallType::Proxy: return fptHttpConnect;
    case TFirewallType::Socks: return fptSocks4;
    case TFirewallType::Socks4A: return fptSocks4A;
    case TFirewallType::Socks5: return fptSocks5;
    default: return -1;
  }
}

}  // namespace

TUploadSession::TUploadSession(TRemoteServerObserver& observer, Prompter& ask) : observer_(observer), ask_(ask) {
  WireEvents();
}

void TUploadSession::WireEvents() {
  ftp_.OnConnected = [this](int error, const std::string& text) {
    // On a nonzero error no folder is opened.
    if (error != 0) {
      observer_.LogLine("Connection failed: " + text);
      observer_.StatusLabel("Connection failed: " + text);
      return;
    }
    observer_.LogLine("Connected: ");
    std::string identity = IdentitySummary(ftp_.ServerIdentity());
    if (!identity.empty()) observer_.LogLine(identity);
    // The view shows the login folder when the profile names none.
    if (!initialFolder_.empty()) ftp_.OpenFolder(initialFolder_);
    else ftp_.RefreshView();
  };
  ftp_.OnDisconnected = [this] { observer_.LogLine("Disconnected"); };
  ftp_.OnFTPReply = [this](const std::string&, int, const std::string& reply) { observer_.LogLine(reply); };
  ftp_.OnAfterViewChange = [this] {
    observer_.RemotePathLabel("Remote Path: " + ftp_.RemotePath());
    observer_.ViewChanged(ftp_.Items());
  };
  ftp_.OnStateChange = [this](int) { observer_.StatusLabel(TFtpTransfer::StateText(ftp_.State())); };
  ftp_.OnProgress = [this](std::int64_t position, std::int64_t total) {
    // Percent is capped at 100 and is 0 while the total is 0 or less; for example 750 of 1000
    // gives 75.
    int percent = total > 0 ? static_cast<int>(std::min<std::int64_t>(100, position * 100 / total)) : 0;
    observer_.FileGauge(percent);
    observer_.StatusLabel(std::to_string(position) + " of " + std::to_string(total));
  };
  // fileDone_ is the signal SendOne waits for; the error and text are kept for its result.
  ftp_.OnDone = [this](int error, const std::string& text) {
    observer_.StatusLabel("Ready.");
    fileDone_ = true;
    fileError_ = error;
    fileErrorText_ = text;
  };
}

bool TUploadSession::Prepare(const TProfile& profile, const std::vector<std::string>& publishList,
                             const std::vector<std::string>& binaryExtensions) {
  textFiles_.clear();
  binaryFiles_.clear();
  // Each path goes to exactly one list, chosen by IsBinaryFile against the given extensions.
  for (const auto& path : publishList) (IsBinaryFile(path, binaryExtensions) ? binaryFiles_ : textFiles_).push_back(path);

  auto port = ParseIniInteger(profile.Port);
  // Checked before anything is copied into the control, so a rejected profile changes only the
  // file lists.
  if (!port) {
    ask_.ShowMessage(kCaption, "'" + profile.Port + "' is not a valid integer value", PromptIcon::Error);
    return false;
  }
  if (!IsKnownProtocol(profile.Protocol)) {
    // Never fall back to plain FTP: the profile asked for something else.
    ask_.ShowMessage(kCaption,
                     "The server profile \"" + profile.ProfileName + "\" uses the transfer protocol " +
                         std::to_string(StoredNumber(profile.Protocol)) +
                         ", which this version of the program does not know.",
                     PromptIcon::Error);
    return false;
  }
  profileName_ = profile.ProfileName;
  protocol_ = profile.Protocol;
  ftp_.TrustedFingerprint = profile.TrustedFingerprint;
  ftp_.KeyFile = profile.KeyFile;
  // KnownHostsFile is set only for SFTP; for other protocols the control keeps whatever it already
  // holds.
  if (protocol_ == TFtpProtocol::Sftp) ftp_.KnownHostsFile = KnownHostsPath();
  ftp_.Login = profile.Username;
  ftp_.Hostname = profile.HostName;
  ftp_.Password = profile.Password;
  // When the keyring could not give the password, the user is asked for it; a cancel stops the
  // preparation.
  if (profile.PasswordUnavailable) {
    auto typed = ask_.AskText("Server Password",
                              "The password of \"" + profile.Username + "\" on " + profile.HostName +
                                  " is kept in the keyring, which cannot be reached. Password:",
                              "", true);
    if (!typed) return false;
    ftp_.Password = *typed;
  }
  ftp_.Port = *port;
  initialFolder_ = profile.HostDirName;
  // The timeout is clamped into the control's 16-bit range: -5 becomes 0 and 100000 becomes 65535.
  ftp_.Timeout = static_cast<std::uint16_t>(std::clamp(profile.Timeout, 0, 65535));
  if (!SetProxy(profile)) return false;
  ftp_.Passive = profile.PassiveMode;
  return true;
}

bool TUploadSession::SetProxy(const TProfile& profile) {
  // The proxy fields are reset first, so a profile without a firewall never inherits an earlier
  // profile's proxy.
  ftp_.ProxyHostname.clear();
  ftp_.ProxyLogin.clear();
  ftp_.ProxyPassword.clear();
  ftp_.ProxyPort = 1080;
  ftp_.ProxyType = fptNone;
  if (profile.Firewall.empty()) return true;
  std::string name = FindFirewallName(profile.Firewall);
  if (name.empty()) {
    ask_.ShowMessage("Firewall Missing",
                     "The server profile \"" + profile.ProfileName + "\" uses the firewall \"" + profile.Firewall +
                         "\", which does not exist. The upload was stopped so that it does not go around the "
                         "firewall; choose another firewall, or \"(None)\", in the server profile.",
                     PromptIcon::Warning);
    return false;
  }
  TFirewall fw;
  fw.Load(name);
  int type = ProxyTypeFor(fw.FirewallType);
  // An HTTP proxy takes its host, and an optional port, from ProxyServer; the SOCKS types use
  // SocksServer and SocksPort.
  std::string host = fw.FirewallType == TFirewallType::Proxy ? fw.ProxyServer : fw.SocksServer;
  int port = fw.SocksPort;
  if (fw.FirewallType == TFirewallType::Proxy) SplitHostPort(fw.ProxyServer, &host, &port);
  if (type < 0 || host.empty()) {
    ask_.ShowMessage("Firewall Missing",
                     "The firewall \"" + name + "\" " +
                         (type < 0 ? "has an unknown type (" + std::to_string(StoredNumber(fw.FirewallType)) + ")"
                                   : std::string("names no server")) +
                         ". The upload was stopped so that it does not go around the firewall.",
                     PromptIcon::Warning);
    return false;
  }
  std::string password = fw.SocksPassword;
  // The password is asked for only when there is a user code and the stored password is not saved
  // or could not be read; a cancel stops the upload.
  if (!fw.SocksUserCode.empty() && (!fw.SavePassword || fw.PasswordUnavailable)) {
    auto typed = ask_.AskText("Firewall Password",
                              "Password of \"" + fw.SocksUserCode + "\" for the firewall \"" + name + "\":", "", true);
    if (!typed) return false;
    password = *typed;
  }
  // The control's proxy settings change only after every check has passed.
  ftp_.ProxyType = type;
  ftp_.ProxyHostname = host;
  ftp_.ProxyLogin = fw.SocksUserCode;
  ftp_.ProxyPassword = password;
  ftp_.ProxyPort = port;
  return true;
}

std::string TUploadSession::Caption() const { return "Remote Server - [ " + ftp_.Hostname + " ]"; }

bool TUploadSession::Connect(const std::atomic<bool>* stop) {
  // Only the first call starts a connection; later calls just wait for the control to go idle.
  bool first = !activated_;
  if (first) {
    activated_ = true;
    ftp_.Protocol = protocol_;
    ftp_.ConnectServer();
  }
  ftp_.Enabled = false;
  ftp_.Enabled = true;
  ftp_.WaitUntilIdle(stop);
  // One question per connection: a server refused again after the user
  // trusted it (it changed in between) stays refused.
  if (first && ftp_.State() == fsDisconnected && ftp_.ServerIdentity().NeedsDecision() &&
      !(stop && stop->load()) && AskToTrust(ftp_.ServerIdentity())) {
    // The second attempt uses the fingerprint AskToTrust put into the control.
    ftp_.ConnectServer();
    ftp_.WaitUntilIdle(stop);
  }
  return ftp_.State() != fsDisconnected;
}

bool TUploadSession::AskToTrust(const TServerIdentity& identity) {
  if (!ask_.AskYesNo(TrustQuestionCaption(identity), TrustQuestion(identity, profileName_), PromptIcon::Warning))
    return false;
  // The control takes the fingerprint for the next connection; an SFTP key
  // goes into the known hosts when that connection sees it again.
  ftp_.TrustedFingerprint = identity.Fingerprint;
  // Only a certificate fingerprint is stored with the profile; a failed store still trusts it for
  // this upload.
  if (identity.Kind == TServerIdentity::Certificate) {
    try {
      StoreTrustedFingerprint(profileName_, identity.Fingerprint);
    } catch (const FileError& e) {
      ask_.ShowMessage(kCaption,
                       "The certificate is trusted for this upload only: it could not be stored in " + e.Path() +
                           ": " + e.Reason(),
                       PromptIcon::Warning);
    }
  }
  observer_.LogLine("Trusted by the user: " + identity.Fingerprint);
  return true;
}

bool TUploadSession::NextFile(std::string* path, bool* text) {
  // The indexes start at -1 (set by UploadFilesHere) and are advanced before use, so the first
  // call returns element 0; every text file comes before any binary one.
  if (inTextPhase_) {
    if (textFiles_.empty()) {
      inTextPhase_ = false;
    } else if (++textIndex_ < static_cast<int>(textFiles_.size())) {
      *path = textFiles_[static_cast<std::size_t>(textIndex_)];
      *text = true;
      return true;
    } else {
      inTextPhase_ = false;
    }
  }
  // Once the text phase ends, each call moves to the next binary file until the list is spent,
  // then returns false on every later call.
  if (!binaryFiles_.empty() && ++binaryIndex_ < static_cast<int>(binaryFiles_.size())) {
    *path = binaryFiles_[static_cast<std::size_t>(binaryIndex_)];
    *text = false;
    return true;
  }
  return false;
}

std::string TUploadSession::SendOne(const std::string& path, bool text, const std::string& folder,
                                    std::atomic<bool>& cancel, bool* aborted) {
  observer_.StatusLabel("Uploading " + path);
  ftp_.TransferMode = text ? ftmAscii : ftmBinary;
  // The remote file takes the local one's time, so that a later upload can
  // tell an unchanged file.
  ftp_.KeepModificationTime = true;
  fileDone_ = false;
  ftp_.UploadFile(path, {}, folder);
  while (!fileDone_) {
    ftp_.ProcessEvents(std::chrono::milliseconds(100));
    // AbortTransfer is sent at most once per file: abortPending_ blocks repeats, and
    // stopBetweenFiles_ lets the current file finish so that the cancel takes effect in
    // UploadFilesHere's loop.
    if (cancel.load() && !abortPending_ && !stopBetweenFiles_) {
      abortPending_ = true;
      observer_.StatusLabel("Aborting Upload, please wait...");
      ftp_.AbortTransfer();
    }
    // A control that went idle without calling OnDone would leave this loop spinning; an error is
    // returned instead.
    if (!fileDone_ && !ftp_.Busy()) return "The transfer ended without a result.";
  }
  // The rest of the operation (its end) before the next one is asked for.
  ftp_.WaitUntilIdle();
  *aborted = abortPending_;
  return fileError_ == 0 ? std::string() : fileErrorText_;
}

// Creates each folder of `subfolder` below `root` from the top, once per
// upload; folders that exist already are passed.
bool TUploadSession::EnsureFolder(const std::string& root, const std::string& subfolder, std::string* error) {
  std::size_t i = 0;
  // Walks the prefixes of subfolder: for "a/b" it makes root/a, then root/a/b, passing any already
  // in ensured_.
  while (i <= subfolder.size()) {
    auto slash = subfolder.find('/', i);
    if (slash == std::string::npos) slash = subfolder.size();
    std::string folder = JoinRemotePath(root, subfolder.substr(0, slash));
    if (!ensured_.count(folder)) {
      ftp_.MakeFolder(folder);
      ftp_.WaitUntilIdle();
      // A failed MakeFolder stops the walk; the folder is not remembered, so a later file tries it
      // again.
      if (!ftp_.LastError().empty()) {
        *error = ftp_.LastError();
        return false;
      }
      ensured_.insert(folder);
    }
    i = slash + 1;
  }
  return true;
}

// Whether the server holds `path` unchanged in `folder`: each folder is
// listed once; only a file whose listed size matches and whose listing has
// no exact time is asked for its time on its own.
bool TUploadSession::IsUnchanged(const std::string& path, bool text, const std::string& folder) {
  // The second argument is true only for text files not sent over SFTP.
  auto local = LocalFacts(path, text && protocol_ != TFtpProtocol::Sftp);
  if (!local) return false;
  auto listed = listings_.find(folder);
  if (listed == listings_.end()) {
    ftp_.ListFolder(folder);
    ftp_.WaitUntilIdle();
    // A folder that cannot be listed holds nothing to compare with.
    listed = listings_.emplace(folder, std::unordered_map<std::string, TRemoteItem>()).first;
    if (ftp_.LastError().empty())
      for (const TRemoteItem& i : ftp_.Listing())
        if (!i.IsFolder) listed->second.emplace(i.Name, i);
  }
  std::string name = ExtractFileName(path);
  auto found = listed->second.find(name);
  if (found == listed->second.end()) return false;
  const TRemoteItem* item = &found->second;
  TRemoteStat remote{item->Size, item->ModifiedTime};
  if (remote.ModifiedTime < 0) {
    // The listing gives no exact time (LIST, SFTP): asked for only when the
    // size can match.
    TLocalFacts sizeOnly = *local;
    sizeOnly.ModifiedTime = 0;
    // A listed size that already differs proves a change without asking for the file's time.
    if (item->Size >= 0 && !UnchangedOnServer(sizeOnly, TRemoteStat{item->Size, 0}, true)) return false;
    ftp_.StatFile(JoinRemotePath(folder, name));
    ftp_.WaitUntilIdle();
    if (!ftp_.LastError().empty()) return false;
    remote = ftp_.LastStat();
    // A stat without a size falls back to the listed size.
    if (remote.Size < 0) remote.Size = item->Size;
  }
  // The last argument is CanSetTimes from the control, which UploadFilesHere queried before the
  // first file when skipping unchanged files.
  return UnchangedOnServer(*local, remote, ftp_.CanSetTimes());
}

TUploadReport TUploadSession::UploadFilesHere(std::atomic<bool>& cancel) {
  TUploadReport report;
  // Only an idle control starts an upload; otherwise the report comes back with Started false.
  if (ftp_.State() != fsIdle) return report;
  report.Started = true;
  report.Total = static_cast<int>(textFiles_.size() + binaryFiles_.size());
  // Reset so that NextFile starts at the first text file; the folder and listing caches also start
  // empty for each upload.
  textIndex_ = binaryIndex_ = -1;
  inTextPhase_ = true;
  ensured_.clear();
  listings_.clear();
  // Every file goes below the folder shown when the upload starts.
  const std::string root = ftp_.RemotePath();
  observer_.OverallGauge(0, report.Total);
  observer_.UploadingChanged(true);
  uploading_ = true;
  if (skipUnchanged_) {
    ftp_.QueryTimeSupport();
    ftp_.WaitUntilIdle();
  }
  std::string path;
  bool text = false;
  auto fail = [&](const std::string& file, const std::string& reason) {
    report.Failed.emplace_back(file, reason);
    observer_.LogLine("Upload failed: " + file + ": " + reason);
    observer_.FileFinished(file, reason);
  };
  while (NextFile(&path, &text)) {
    // A cancel seen between files ends the loop and is consumed, so the next upload starts
    // uncancelled.
    if (cancel.load()) {
      cancel.store(false);
      report.Aborted = true;
      break;
    }
    std::string error;
    auto subfolder = RemoteSubfolder(path, treeRoots_, &error);
    std::string folder = subfolder && !subfolder->empty() ? JoinRemotePath(root, *subfolder) : root;
    // A path RemoteSubfolder cannot place, or a folder that cannot be made, fails that file alone,
    // and the loop goes on.
    if (!subfolder || (!subfolder->empty() && !EnsureFolder(root, *subfolder, &error))) {
      fail(path, error);
    } else if (skipUnchanged_ && IsUnchanged(path, text, folder)) {
      report.Skipped.push_back(path);
      observer_.LogLine("Unchanged, not sent: " + path);
      observer_.FileSkipped(path);
    } else {
      bool aborted = false;
      error = SendOne(path, text, folder, cancel, &aborted);
      // An abort ends the whole upload after reporting this file; the pending flag and cancel are
      // reset for the next run.
      if (aborted) {
        abortPending_ = false;
        cancel.store(false);
        report.Aborted = true;
        // A cancel that came while the file was being renamed or dated
        // finds it in place: it counts as sent.
        if (error.empty()) report.Sent.push_back(path);
        else report.Failed.emplace_back(path, error);
        observer_.FileFinished(path, error);
        break;
      }
      if (error.empty()) {
        report.Sent.push_back(path);
        observer_.FileFinished(path, error);
      } else {
        fail(path, error);
      }
    }
    observer_.OverallGauge(static_cast<int>(report.Sent.size() + report.Skipped.size() + report.Failed.size()),
                           report.Total);
    // Once disconnected, every remaining file is reported failed, which also spends NextFile and
    // ends the loop.
    if (ftp_.State() == fsDisconnected) {
      // The connection is gone: the files left are not sent.
      while (NextFile(&path, &text)) fail(path, "Not sent: the connection to the server was lost.");
    }
  }
  uploading_ = false;
  observer_.UploadingChanged(false);
  observer_.LogLine(report.Counts());
  // An aborted upload shows no closing message and keeps the connection.
  if (!report.Aborted) Finish(report);
  return report;
}

std::string TUploadReport::Counts() const {
  return std::to_string(Sent.size()) + " sent, " + std::to_string(Skipped.size()) + " skipped (unchanged), " +
         std::to_string(Failed.size()) + " failed";
}

void TUploadSession::Finish(TUploadReport& report) {
  // Only when AllArrived holds does the session disconnect; otherwise it stays connected.
  if (report.AllArrived()) {
    ask_.ShowMessage(kCaption, "Upload Completed!", PromptIcon::Information);
    Disconnect();
    return;
  }
  std::string text = "Upload finished: " + std::to_string(report.Failed.size()) + " of " +
                     std::to_string(report.Total) + " files failed";
  observer_.LogLine(text);
  // listFailed_ adds each failed path and its reason to the message, not only the count.
  if (listFailed_) {
    text += ":\r\n";
    for (const auto& [path, reason] : report.Failed) text += "\r\n" + path + ": " + reason;
  }
  ask_.ShowMessage(kCaption, text, PromptIcon::Warning);
}

void TUploadSession::UpOneFolder() {
  if (ftp_.State() != fsIdle) return;
  auto up = UpOneFolderPath(ftp_.RemotePath());
  // When UpOneFolderPath gives no folder, nothing is done.
  if (!up) return;
  observer_.LogLine("Changing to folder: " + *up);
  ftp_.OpenFolder(*up);
  observer_.LogLine("State: " + TFtpTransfer::StateText(ftp_.State()));
  ftp_.WaitUntilIdle();
  ftp_.RefreshView();
  ftp_.WaitUntilIdle();
}

void TUploadSession::NewFolder() {
  auto name = ask_.AskText("Make Folder", "Enter the name of the folder you wish to create on the server.", "", false);
  if (!name) return;
  // The new folder is made in the current folder, then the view is refreshed whether or not it was
  // made.
  ftp_.MakeFolder(JoinRemotePath(ftp_.RemotePath(), *name));
  ftp_.WaitUntilIdle();
  ftp_.RefreshView();
  ftp_.WaitUntilIdle();
}

bool TUploadSession::OpenFolder(const std::string& path) {
  ftp_.OpenFolder(path);
  ftp_.WaitUntilIdle();
  return ftp_.LastError().empty();
}

bool TUploadSession::MakePath(const std::string& path) {
  std::string target = ResolveRemotePath(ftp_.RemotePath(), path);
  // An existing path is just opened; it is made only when opening fails.
  if (OpenFolder(target)) return true;
  // Each folder from the top; those that exist already are passed by the
  // control. The first that cannot be made ends it, its refusal in LastError.
  std::size_t i = 1;
  // Starting at 1 skips the leading slash of the resolved path: "/a/b" makes "/a", then "/a/b".
  while (i <= target.size()) {
    auto slash = target.find('/', i);
    if (slash == std::string::npos) slash = target.size();
    ftp_.MakeFolder(target.substr(0, slash));
    ftp_.WaitUntilIdle();
    if (!ftp_.LastError().empty()) return false;
    i = slash + 1;
  }
  return OpenFolder(target);
}

void TUploadSession::Disconnect() {
  // Waits so that the disconnect completes before the caller goes on.
  ftp_.DisconnectServer();
  ftp_.WaitUntilIdle();
}

}  // namespace pictaro
