#pragma once
// One publishing connection, as the remote server window runs it: the
// transfer control set up from a server profile (and its firewall), the
// connection with its initial folder, the folder commands and the upload of
// the publish list — text files first in ASCII mode, then binary files.
//
// Everything runs on the thread that calls these functions; the control's
// events are delivered on it and passed to the observer. A window runs the
// session on a worker thread and forwards the observer's calls.
#include <atomic>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/prompter.h"
#include "core/publish/ftp_transfer.h"
#include "core/publish/profile.h"
#include "core/work_observer.h"

namespace pictaro {

// What the remote server window shows besides status and log lines
// (TWorkObserver: StatusLabel is the progress label, LogLine the FTP log,
// OverallGauge files sent of all, FileGauge the running file's percent).
class TRemoteServerObserver : public TWorkObserver {
 public:
  // The path label: "Remote Path: " + the remote folder.
  virtual void RemotePathLabel(const std::string& /*text*/) {}
  // The folder view's entries changed.
  virtual void ViewChanged(const std::vector<TRemoteItem>& /*items*/) {}
  // True from the start of an upload to its end: progress bar and "Cancel
  // Upload" shown, "&Upload Files Here" disabled.
  virtual void UploadingChanged(bool /*uploading*/) {}
  // One file of the upload has ended; `error` is empty when it arrived.
  virtual void FileFinished(const std::string& /*path*/, const std::string& /*error*/) {}
  // One file was left out: the server holds it unchanged.
  virtual void FileSkipped(const std::string& /*path*/) {}
};

struct TUploadReport {
  bool Started = false;  // false when the connection was not idle
  bool Aborted = false;
  int Total = 0;
  std::vector<std::string> Sent;
  std::vector<std::string> Skipped;  // unchanged on the server, not sent
  std::vector<std::pair<std::string, std::string>> Failed;  // path, reason
  bool AllArrived() const {
    return Started && !Aborted && Failed.empty() && static_cast<int>(Sent.size() + Skipped.size()) == Total;
  }
  // "N sent, M skipped (unchanged), K failed"
  std::string Counts() const;
};

class TUploadSession {
 public:
  TUploadSession(TRemoteServerObserver& observer, Prompter& ask);

  // Splits the publish list into text and binary files and sets the control
  // from the profile and its firewall. False, after a message, when the port
  // is not a whole number, the profile names a firewall that does not exist
  // (the upload must not go around it), or a password that is needed was
  // not given.
  bool Prepare(const TProfile& profile, const std::vector<std::string>& publishList,
               const std::vector<std::string>& binaryExtensions);
  // "Remote Server - [ host ]"
  std::string Caption() const;

  // Connects and opens the initial folder; returns when that is done. True
  // when connected. `stop` ends the wait early.
  //
  // A server that cannot be identified (an FTPS certificate that does not
  // verify, an unknown SFTP host key) is refused, with the reason in the
  // log; the user is then asked whether to trust it, with its fingerprint
  // shown. On Yes the certificate's fingerprint is stored in the profile,
  // or the host key in the known hosts, and the connection is made again.
  // A changed host key is refused without a question.
  bool Connect(const std::atomic<bool>* stop = nullptr);
  // "&Upload Files Here": sends every file into the folder shown. Nothing
  // happens unless the connection is idle. Setting `cancel` aborts the
  // running file and ends the sequence (the flag is cleared again). When
  // every file arrived: "Upload Completed!" and the connection is closed;
  // otherwise "Upload finished: N of M files failed" and it stays open.
  TUploadReport UploadFilesHere(std::atomic<bool>& cancel);
  // Local folders whose trees are mirrored: a file below one of them goes
  // into the same subfolder below the remote folder (created as needed;
  // existing ones are fine). Other files go into the remote folder itself.
  void SetTreeRoots(std::vector<std::string> roots) { treeRoots_ = std::move(roots); }
  // With `on`, files the server holds unchanged (same size, same
  // modification time) are left out; see UnchangedOnServer.
  void SetSkipUnchanged(bool on) { skipUnchanged_ = on; }
  // With `on`, the message at the end of an upload with failures also names
  // each failed file with the reason (a window's final report; the command
  // line names them as they fail).
  void SetListFailedFiles(bool on) { listFailed_ = on; }
  // With `on`, a cancel lets the file in hand arrive and ends the sequence
  // before the next one (Ctrl-C on the command line), instead of aborting
  // the running transfer (the window's "Cancel Upload").
  void SetStopBetweenFiles(bool on) { stopBetweenFiles_ = on; }
  // "Up One Folder" and "New Folder" (asks for the name); only when idle.
  void UpOneFolder();
  void NewFolder();
  // Opens a folder (a double click in the view); true when it opened.
  bool OpenFolder(const std::string& path);
  // Creates the folder and any missing parents, then opens it. True when it
  // is open afterwards.
  bool MakePath(const std::string& path);
  void Disconnect();

  TFtpTransfer& Transfer() { return ftp_; }
  const std::vector<std::string>& TextFiles() const { return textFiles_; }
  const std::vector<std::string>& BinaryFiles() const { return binaryFiles_; }
  const std::string& InitialFolder() const { return initialFolder_; }
  void SetInitialFolder(const std::string& folder) { initialFolder_ = folder; }

 private:
  void WireEvents();
  bool AskToTrust(const TServerIdentity& identity);
  bool SetProxy(const TProfile& profile);
  bool NextFile(std::string* path, bool* text);
  std::string SendOne(const std::string& path, bool text, const std::string& folder, std::atomic<bool>& cancel,
                      bool* aborted);
  bool EnsureFolder(const std::string& root, const std::string& subfolder, std::string* error);
  bool IsUnchanged(const std::string& path, bool text, const std::string& folder);
  void Finish(TUploadReport& report);

  TRemoteServerObserver& observer_;
  Prompter& ask_;
  TFtpTransfer ftp_;
  std::vector<std::string> textFiles_, binaryFiles_;
  std::string initialFolder_;
  std::string profileName_;
  TFtpProtocol protocol_ = TFtpProtocol::Ftp;
  bool stopBetweenFiles_ = false;
  int textIndex_ = -1, binaryIndex_ = -1;
  bool inTextPhase_ = true;
  bool uploading_ = false;
  bool abortPending_ = false;
  bool activated_ = false;
  bool listFailed_ = false;
  std::vector<std::string> treeRoots_;
  bool skipUnchanged_ = false;
  // Per upload: the remote folders made or found, the listings read.
  std::set<std::string> ensured_;
  // The files of each folder listed so far, by name (the first of a name).
  std::map<std::string, std::unordered_map<std::string, TRemoteItem>> listings_;
  // The end of the running file, as OnDone reported it.
  bool fileDone_ = false;
  int fileError_ = 0;
  std::string fileErrorText_;
};

}  // namespace pictaro
