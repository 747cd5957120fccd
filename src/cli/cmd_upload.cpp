// pictaro upload: sends files to the web server of a stored profile.
#include <algorithm>
#include <atomic>
#include <csignal>
#include <filesystem>
#include <ostream>

#include "cli/args.h"
#include "cli/interrupt.h"
#include "cli/commands.h"
#include "cli/console_prompter.h"
#include "core/gallery/gallery_manifest.h"
#include "core/publish/binary_extensions.h"
#include "core/publish/profile.h"
#include "core/publish/remote_path.h"
#include "core/publish/upload_session.h"

namespace pictaro::cli {
namespace {
namespace fs = std::filesystem;

// Handed to StartCommand, which writes it to standard output when --help is given and ends the run
// before any profile or file is looked at.
const char* const kHelp = R"(Usage: pictaro upload [--profile NAME] [--remote DIR] [--mkdir] [--recurse]
                      [--skip-unchanged] FILE|DIR...

Uploads files to the web server of a stored server profile ('pictaro
profile'), over its protocol (FTP, FTPS or SFTP) and through its firewall or
proxy when it names one: text files (.htm .html .txt .css .js .xml .svg
.json .csv) first in ASCII mode, then every other file unchanged, in binary
mode. "binext.txt" in the data folder, one extension per line, names more
extensions to send in binary mode, text ones too. SFTP has no ASCII mode:
text files go unchanged there. A folder argument adds the files directly
inside it, sorted by name; with --recurse, the whole tree below it, each
file into the same subfolder below the remote folder (remote folders are
created as needed; existing ones are fine). A gallery's record of its
sources (".pictaro-gallery") is left out.

After each upload the remote file takes the local file's modification time
where the server allows it (FTP MFMT, SFTP). --skip-unchanged then leaves
out files the server holds with the same size and the same modification
time (to the second); each remote folder is listed once. On an FTP server
that cannot set times, a file counts as unchanged when its size matches
and the remote copy is not older than the local file. When in doubt, the
file is sent. The last line counts the files:
"N sent, M skipped (unchanged), K failed".

A server whose certificate or host key is not trusted yet is refused; on a
terminal you are asked whether to trust it (see 'pictaro profile trust').

Each file goes up under a temporary name and is renamed when complete, so a
failed or cancelled upload never leaves a truncated file in place of a good
one; a binary file is complete only when the server holds all its bytes.
Ctrl-C lets the file in hand arrive and stops before the next one (exit
status 130); a second Ctrl-C ends at once.

Options:
  --profile NAME   the server profile (default: the current server)
  --remote DIR     the remote folder (default: the profile's folder);
                   relative to the login folder unless it starts with /
  --mkdir          create the remote folder (and its parents) when missing;
                   folders that exist already are passed
  --recurse        a folder argument sends its whole tree, subfolders too
  --skip-unchanged leave out files the server holds unchanged
  --verbose        show the server's replies
  --quiet          no progress, only errors
  -h, --help       show this help

Exit status: 0 when every file arrived, 1 when any failed (each named on
stderr with the server's reply), 2 on bad usage, 130 when stopped with
Ctrl-C.

Example:
  pictaro upload --profile mysite --remote public_html/holiday --mkdir ~/Pictures/holiday-web
  pictaro upload --profile mysite --recurse --skip-unchanged ~/Pictures/site
)";

// Set by Ctrl-C (through TInterruptGuard): the upload stops after the file in hand.
std::atomic<bool> gCancel{false};

// Receives the session's callbacks and turns them into console output. Server replies appear only
// with --verbose. An in-place progress line is drawn only on a terminal stderr, and only without
// --quiet or --verbose. Each file gives one "sent" or "unchanged" line on stdout, and each failure
// goes to stderr whatever the flags.
class CliObserver final : public TRemoteServerObserver {
 public:
  // Keeps a reference to ctx, so the context must outlive the observer; in CmdUpload the context
  // is a parameter and the observer a local, so it does.
  CliObserver(CliContext& ctx, bool verbose, bool quiet) : ctx_(ctx), verbose_(verbose), quiet_(quiet) {}

  // With --verbose, replies go to stderr one per line; that is why FileGauge and FileFinished draw
  // no progress line then, so the two never share a line.
  void LogLine(const std::string& line) override {
    if (verbose_) ctx_.Err << line << "\n";
  }
  // Only records the counts; nothing is printed until the next FileGauge, which reads them.
  void OverallGauge(int position, int maximum) override {
    done_ = position;
    total_ = maximum;
  }
  // Redraws one line in place with a carriage return, so it is drawn only when stderr is a
  // terminal. done_ is shown plus one: position 2 of maximum 5 prints "[3/5] name 40%".
  void FileGauge(int percent) override {
    if (quiet_ || !ctx_.StderrIsTerminal || verbose_) return;
    ctx_.Err << "\r[" << done_ + 1 << "/" << total_ << "] " << current_ << " " << percent << "%   " << std::flush;
  }
  // Only labels starting with "Uploading " change the name. The 10 characters of that prefix are
  // cut and the rest is reduced to its last path part, so "Uploading web/pics/x.jpg" gives
  // "x.jpg". Other labels keep the previous name.
  void StatusLabel(const std::string& text) override {
    if (text.rfind("Uploading ", 0) == 0) current_ = fs::path(text.substr(10)).filename().string();
  }
  void FileFinished(const std::string& path, const std::string& error) override {
    // Clears the progress line (carriage return, then the ANSI erase to end of line) under the
    // same condition FileGauge draws it, so the result line does not start after a half-drawn
    // gauge.
    if (!quiet_ && ctx_.StderrIsTerminal && !verbose_) ctx_.Err << "\r\033[K" << std::flush;
    if (error.empty()) {
      if (!quiet_) ctx_.Out << "sent " << path << "\n" << std::flush;
    } else {
      // Failures are printed even with --quiet; an empty error string is what marks success above.
      ctx_.Err << "pictaro upload: " << path << ": " << error << "\n";
    }
  }
  void FileSkipped(const std::string& path) override {
    // Called for files left out by --skip-unchanged; silent under --quiet.
    if (!quiet_) ctx_.Out << "unchanged " << path << "\n" << std::flush;
  }

 private:
  CliContext& ctx_;
  bool verbose_, quiet_;
  // The last overall counts, zero until OverallGauge is first called.
  int done_ = 0, total_ = 0;
  // Empty until a label starting with "Uploading " arrives.
  std::string current_;
};

// The files of the arguments; a folder gives its own regular files, with
// `recurse` those of its whole tree (folder links are not followed, so a
// link cannot lead outside or round in a circle). The folders are added to
// `roots`.
std::vector<std::string> CollectFiles(const std::vector<std::string>& args, bool recurse,
                                      std::vector<std::string>* roots, CliContext& ctx, int* errors) {
  std::vector<std::string> files;
  for (const auto& a : args) {
    std::error_code ec;
    // The error_code overload returns false when the path cannot be examined, so such a path falls
    // through to the checks below and is reported there.
    if (fs::is_directory(a, ec)) {
      std::vector<std::string> inside;
      if (recurse) {
        // Only folders walked with --recurse become tree roots, which CmdUpload hands to the
        // session through SetTreeRoots.
        roots->push_back(a);
        // Folders that cannot be read are passed over instead of ending the walk. Any other error
        // stops the walk and is reported below, keeping the files found so far.
        fs::recursive_directory_iterator it(a, fs::directory_options::skip_permission_denied, ec), end;
        for (; !ec && it != end; it.increment(ec)) {
          // A separate error code, so a file whose type cannot be read is left out without setting
          // ec and stopping the walk.
          std::error_code kind;
          // A gallery's manifest holds local paths and stays at home.
          if (it->is_regular_file(kind) && it->path().filename() != kGalleryManifest)
            inside.push_back(it->path().string());
        }
        // The files found before the error are still uploaded; the error only counts against the
        // exit status.
        if (ec) {
          ctx.Err << "pictaro upload: " << a << ": " << ec.message() << "\n";
          ++*errors;
        }
      } else {
        // Without --recurse, only the regular files directly inside are taken; subfolders are not
        // entered.
        for (const auto& e : fs::directory_iterator(a, ec))
          if (e.is_regular_file(ec)) inside.push_back(e.path().string());
      }
      // Each folder's files are sorted by their full path string, so the order is the same from
      // run to run. The arguments themselves keep their command-line order.
      std::sort(inside.begin(), inside.end());
      files.insert(files.end(), inside.begin(), inside.end());
    } else if (fs::is_regular_file(a, ec)) {
      // A plain file argument is kept as given, in argument order.
      files.push_back(a);
    } else {
      // exists tells a path that is there but is neither file nor folder (a device, a socket) from
      // one that is missing. Each such argument adds one to *errors, but the remaining arguments
      // are still collected.
      ctx.Err << "pictaro upload: " << a << ": " << (fs::exists(a, ec) ? "not a regular file" : "no such file")
              << "\n";
      ++*errors;
    }
  }
  return files;
}

// Connects and opens the remote folder (creating it with --mkdir).
bool OpenRemoteFolder(TUploadSession& session, const std::string& profile, const std::string& folder, bool mkdir,
                      CliContext& ctx) {
  // The cancel flag is passed to Connect, so the connect step sees the same Ctrl-C state as the
  // upload. On failure, the host, port and last error are read from the session's transfer object.
  if (!session.Connect(&gCancel)) {
    ctx.Err << "pictaro upload: cannot connect to " << session.Transfer().Hostname << ":" << session.Transfer().Port
            << ": " << session.Transfer().LastError() << "\n";
    const TServerIdentity& id = session.Transfer().ServerIdentity();
    // An unknown server identity gets both ways to trust it, and a changed one the steps to forget
    // and re-trust. Any other refusal gets only the error line above.
    if (id.NeedsDecision())
      ctx.Err << "pictaro upload: to trust the server, run 'pictaro profile trust " << profile
              << "', or pin its fingerprint with 'pictaro profile edit " << profile << " --trust-fingerprint "
              << id.Fingerprint << "' once you have checked it\n";
    else if (id.Status == TServerIdentity::Changed)
      ctx.Err << "pictaro upload: when the change is expected, run 'pictaro profile trust " << profile
              << " --forget' and then 'pictaro profile trust " << profile << "'\n";
    return false;
  }
  // An empty folder (no --remote and none in the profile) leaves the session in the login folder.
  if (folder.empty()) return true;
  // MakePath is tried only after OpenFolder fails and only with --mkdir, so an existing folder is
  // used as it is.
  if (session.OpenFolder(folder) || (mkdir && session.MakePath(folder))) return true;
  ctx.Err << "pictaro upload: cannot open the remote folder \"" << folder << "\": " << session.Transfer().LastError()
          << (mkdir ? "" : " (--mkdir creates it)") << "\n";
  // The connection is closed here because the caller disconnects only when this returns true.
  session.Disconnect();
  return false;
}

}  // namespace

// Shared by the parser and the shell completion scripts, so an option has to be listed here for
// StartCommand's parse to know it.
std::vector<OptionSpec> UploadOptionSpecs() {
  return {{"profile", 0, true}, {"remote", 0, true},  {"mkdir", 0, false},         {"verbose", 'v', false},
          {"quiet", 'q', false}, {"recurse", 'r', false}, {"skip-unchanged", 0, false}};
}

// The order is: parse, resolve the profile, collect local files, prepare the session, then connect
// and upload under the interrupt guard. Local problems are counted but do not stop the upload of
// the files that were found.
int CmdUpload(const std::vector<std::string>& args, CliContext& ctx) {
  ParsedArgs a;
  // A value means the run ends here: the usage code on a bad option, or 0 after printing help.
  if (auto end = StartCommand(args, UploadOptionSpecs(), ctx, "upload", kHelp, a)) return *end;
  if (a.Positional().empty()) return UsageError(ctx, "upload", "no files to upload");
  // Without --profile the current server is used; when both are empty, no profile is chosen and
  // the usage error below says so.
  std::string wanted = a.Value("profile").value_or(CurrentServerName());
  std::string name = wanted.empty() ? std::string() : FindProfileName(wanted);
  if (name.empty())
    return UsageError(ctx, "upload",
                      wanted.empty() ? "no server profile chosen (use --profile NAME)"
                                     : "there is no server profile named \"" + wanted + "\"");
  int localErrors = 0;
  std::vector<std::string> roots;
  // Collected before connecting, so missing local files are reported even when the server cannot
  // be reached.
  std::vector<std::string> files = CollectFiles(a.Positional(), a.Has("recurse"), &roots, ctx, &localErrors);

  TProfile profile;
  profile.Read(name);
  // The Quiet and hint calls apply only when ctx.Ask is a ConsolePrompter; any other prompter is
  // left as it is.
  if (auto* console = dynamic_cast<ConsolePrompter*>(&ctx.Ask)) console->Quiet(a.Has("quiet"));
  CliObserver observer(ctx, a.Has("verbose"), a.Has("quiet"));
  TUploadSession session(observer, ctx.Ask);
  // On false the run ends with kExitFailed without printing anything here.
  if (!session.Prepare(profile, files, LoadBinaryExtensions())) return kExitFailed;
  session.SetTreeRoots(roots);
  session.SetSkipUnchanged(a.Has("skip-unchanged"));
  session.SetStopBetweenFiles(true);
  // --remote wins over the profile's folder; either may be empty.
  std::string folder = a.Value("remote").value_or(profile.HostDirName);
  session.SetInitialFolder({});  // opened below, so that a missing folder is not silently replaced by the login folder

  // Reset before the guard is installed, so a Ctrl-C left in this flag from an earlier run in the
  // same process does not cancel this one.
  gCancel.store(false);
  // While the guard lives, SIGINT sets gCancel (a second one ends the program); its destructor
  // restores the default action when CmdUpload returns.
  TInterruptGuard interrupt(gCancel);
  // Stays kExitFailed when the connection or the remote folder fails.
  int status = kExitFailed;
  if (auto* console = dynamic_cast<ConsolePrompter*>(&ctx.Ask))
    console->NoTerminalHint("see 'pictaro profile trust --help'");
  if (OpenRemoteFolder(session, name, folder, a.Has("mkdir"), ctx)) {
    if (!a.Has("quiet"))
      ctx.Err << "Uploading " << files.size() << " file(s) to " << profile.HostName << ":"
              << session.Transfer().RemotePath() << "\n";
    TUploadReport report = session.UploadFilesHere(gCancel);
    if (report.Aborted) ctx.Err << "pictaro upload: cancelled\n";
    if (!a.Has("quiet")) ctx.Out << report.Counts() << "\n";
    // Cancelling outranks everything else. Success needs every file to arrive and no local error,
    // so a missing argument gives 1 even when every file found went up.
    status = report.Aborted                                ? kExitInterrupted
             : report.AllArrived() && localErrors == 0 ? kExitOk
                                                       : kExitFailed;
    // Disconnects only when still connected; the transfer may already have dropped the connection.
    if (session.Transfer().State() != fsDisconnected) session.Disconnect();
  }
  // The flag is checked again because a Ctrl-C during connecting leaves status at kExitFailed; it
  // still yields 130. The value is read before the guard's destructor runs.
  return gCancel.load() ? kExitInterrupted : status;
}

}  // namespace pictaro::cli
