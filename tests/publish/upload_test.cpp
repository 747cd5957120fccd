// The transfer control and the upload sequence against a real FTP server.
#include <arpa/inet.h>
#include <algorithm>
#include <chrono>
#include <random>
#include <thread>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/publish/binary_extensions.h"
#include "core/publish/firewall.h"
#include "ftp_fixture.h"

namespace pictaro::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Each test gets a recording observer and a scripted prompter for the session, and a cancel flag
// that UploadFilesHere watches. Setting the flag aborts the upload.
struct UploadTest : FtpFixture {
  RecordingObserver seen;
  ScriptedPrompter ask;
  std::atomic<bool> cancel{false};
};

// Keeps only prompts of kind "message" and leaves out text questions, so a test can compare the
// messages alone.
std::vector<std::string> Messages(const ScriptedPrompter& ask) {
  std::vector<std::string> out;
  for (const auto& s : ask.Shown)
    if (s.Kind == "message") out.push_back(s.Text);
  return out;
}

// Prepare splits the list into text and binary files by extension. The upload sends the text files
// in ASCII mode first, then the binary ones, each group in list order.
TEST_F(UploadTest, PublishListGoesTextFirstInAsciiThenBinaryAndCompletes) {
  StartServer();
  fs::create_directories(Remote("site"));
  // The JPEG holds CR LF, lone LF and lone CR, so any change to line ends on the way would show.
  std::string jpeg = std::string("\xFF\xD8\r\n\n\r", 6) + std::string(100000, '\x01') + "\r\n";
  std::vector<std::string> files = {Local("a.html", "<p>\r\none</p>\ntwo\r\n"), Local("b.jpg", jpeg),
                                    Local("c.css", "x{}\r\n"), Local("d.gif", "GIF89a\r\n\n")};
  TUploadSession session(seen, ask);
  ASSERT_TRUE(session.Prepare(Profile("writer", "secret", "site"), files, {}));
  EXPECT_EQ(session.TextFiles(), (std::vector<std::string>{files[0], files[2]}));
  EXPECT_EQ(session.BinaryFiles(), (std::vector<std::string>{files[1], files[3]}));
  EXPECT_EQ(session.Caption(), "Remote Server - [ 127.0.0.1 ]");
  ASSERT_TRUE(session.Connect());
  EXPECT_EQ(session.Transfer().RemotePath(), "/site");
  EXPECT_EQ(seen.PathLabels.back(), "Remote Path: /site");
  EXPECT_TRUE(seen.Logged("Connected: "));

  // The report tells whether every file arrived. The observer's Finished list gives the order the
  // files were sent in.
  TUploadReport report = session.UploadFilesHere(cancel);
  EXPECT_TRUE(report.AllArrived());
  EXPECT_EQ(seen.Finished, (std::vector<std::string>{"a.html", "c.css", "b.jpg", "d.gif"}));
  // ASCII mode: the server stores its own line ends; binary: the bytes as they are.
  EXPECT_EQ(ReadFile(Remote("site/a.html")), "<p>\none</p>\ntwo\n");
  EXPECT_EQ(ReadFile(Remote("site/c.css")), "x{}\n");
  EXPECT_TRUE(ReadFile(Remote("site/b.jpg")) == jpeg);
  EXPECT_EQ(ReadFile(Remote("site/d.gif")), "GIF89a\r\n\n");
  EXPECT_EQ(Messages(ask), std::vector<std::string>{"Upload Completed!"});
  // After a complete upload the session disconnects, as its state and the log show.
  EXPECT_EQ(session.Transfer().State(), fsDisconnected);
  EXPECT_TRUE(seen.Logged("Disconnected"));
  // Uploading is switched on once and off once, and the gauge ends at 4 of 4, one step per file.
  EXPECT_EQ(seen.Uploading, (std::vector<bool>{true, false}));
  EXPECT_EQ(seen.GaugePosition, 4);
  EXPECT_EQ(seen.GaugeMax, 4);
  // Only the finished files are there: no temporary names left.
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(Remote("site"))) ++count;
  EXPECT_EQ(count, 4u);
}

// Bytes that an ASCII transfer would change: CR LF pairs, lone LF and CR,
// among random ones.
std::string LineEndRichBytes(std::size_t size, unsigned seed) {
  // A fixed seed gives the same bytes on every run. About three draws in eight give CR LF, LF or
  // CR, so 40000 bytes hold thousands of line ends.
  std::mt19937 random(seed);
  std::string out;
  // The loop stops once size is reached, so the result can be one byte longer when the last draw
  // adds "\r\n".
  while (out.size() < size) {
    switch (random() % 8) {
      case 0: out += "\r\n"; break;
      case 1: out += '\n'; break;
      case 2: out += '\r'; break;
      default: out += static_cast<char>(random() & 0xFF); break;
    }
  }
  return out;
}

// Upper-case and double extensions, unknown ones, and a name with no extension are all binary
// here, since TextFiles comes out empty. Every file must arrive unchanged.
TEST_F(UploadTest, FilesOfEveryTypeButTheTextOnesArriveByteForByte) {
  StartServer();
  std::vector<std::string> files, contents;
  // Each file gets its own seed, so no two contents match and a swapped file would show.
  unsigned seed = 1;
  for (const char* name : {"a.webp", "B.WEBP", "c.avif", "d.heic", "e.pdf", "f.zip", "g.cr2", "h.dat", "README",
                           "i.tar.gz"}) {
    contents.push_back(LineEndRichBytes(40000, seed++));
    files.push_back(Local(name, contents.back()));
  }
  TUploadSession session(seen, ask);
  ASSERT_TRUE(session.Prepare(Profile(), files, {}));
  EXPECT_TRUE(session.TextFiles().empty());
  ASSERT_TRUE(session.Connect());
  EXPECT_TRUE(session.UploadFilesHere(cancel).AllArrived());
  for (std::size_t i = 0; i < files.size(); ++i) {
    std::string name = fs::path(files[i]).filename().string();
    EXPECT_TRUE(ReadFile(Remote(name)) == contents[i]) << name << " arrived changed";
  }
}

// Started with "--truncate", "7", the server keeps 7 bytes fewer than it gets: 49993 of 50000 and
// 2993 of 3000. The session compares the kept size with the local size and fails the short file.
// The old remote file stays, and no ".part" file is left behind.
TEST_F(UploadTest, ServerKeepingCutOffFilesFailsThemAndKeepsTheOldOnes) {
  StartServer({"--truncate", "7"});
  WriteFile(Remote("photo.webp"), "the good old file");
  std::string picture = LineEndRichBytes(50000, 7);
  std::vector<std::string> files = {Local("photo.webp", picture), Local("b.jpg", std::string(3000, 'j'))};
  TUploadSession session(seen, ask);
  ASSERT_TRUE(session.Prepare(Profile(), files, {}));
  ASSERT_TRUE(session.Connect());
  TUploadReport report = session.UploadFilesHere(cancel);
  EXPECT_FALSE(report.AllArrived());
  EXPECT_TRUE(report.Sent.empty());
  ASSERT_EQ(report.Failed.size(), 2u);
  EXPECT_EQ(report.Failed[0].second,
            "The server kept 49993 bytes of photo.webp, which has 50000: the transfer broke off before the end "
            "although the server reported it complete, so the file was not stored.");
  EXPECT_NE(report.Failed[1].second.find("kept 2993 bytes of b.jpg, which has 3000"), std::string::npos)
      << report.Failed[1].second;
  EXPECT_EQ(Messages(ask), std::vector<std::string>{"Upload finished: 2 of 2 files failed"});
  EXPECT_EQ(ReadFile(Remote("photo.webp")), "the good old file");
  EXPECT_FALSE(test::FileExists(Remote("b.jpg")));
  EXPECT_FALSE(test::FileExists(Remote(".photo.webp.part")));
  EXPECT_FALSE(test::FileExists(Remote(".b.jpg.part")));
  // A size mismatch fails only the file. The connection stays idle and is not dropped.
  EXPECT_EQ(session.Transfer().State(), fsIdle) << "the connection stays usable";
}

// With PassiveMode off the transfer must still work. The log line shows that an active data
// connection carried the 300000 bytes.
TEST_F(UploadTest, ActiveModeTransfersToo) {
  StartServer();
  std::string data(300000, 'q');
  TUploadSession session(seen, ask);
  TProfile p = Profile();
  p.PassiveMode = false;
  ASSERT_TRUE(session.Prepare(p, {Local("big.zip", data)}, {}));
  ASSERT_TRUE(session.Connect());
  EXPECT_TRUE(session.UploadFilesHere(cancel).AllArrived());
  EXPECT_TRUE(ReadFile(Remote("big.zip")) == data);
  EXPECT_TRUE(seen.Logged("Active data connection established")) << testing::PrintToString(seen.Log);
}

// The server refuses the second file with 553. That reply becomes the failure reason, and the
// third file is still sent.
TEST_F(UploadTest, RefusedFileInTheMiddleIsReportedAndTheRestGoesOn) {
  StartServer();
  std::vector<std::string> files = {Local("one.txt", "1"), Local("refuse-me.txt", "2"), Local("three.txt", "3")};
  TUploadSession session(seen, ask);
  ASSERT_TRUE(session.Prepare(Profile(), files, {}));
  ASSERT_TRUE(session.Connect());
  TUploadReport report = session.UploadFilesHere(cancel);
  EXPECT_FALSE(report.AllArrived());
  EXPECT_EQ(report.Sent.size(), 2u);
  ASSERT_EQ(report.Failed.size(), 1u);
  EXPECT_EQ(report.Failed[0].first, files[1]);
  EXPECT_EQ(report.Failed[0].second, "553 File name not allowed.");
  EXPECT_TRUE(test::FileExists(Remote("three.txt")));
  EXPECT_EQ(Messages(ask), std::vector<std::string>{"Upload finished: 1 of 3 files failed"});
  EXPECT_TRUE(seen.Logged("Upload failed: " + files[1] + ": 553 File name not allowed."));
  EXPECT_EQ(session.Transfer().State(), fsIdle) << "stays connected so the log can be read and the upload retried";
}

// The cases cover a folder over its quota (552) and a user without write rights (550). Each case
// has its own observer and prompter, so their messages stay apart.
TEST_F(UploadTest, QuotaFolderAndReadOnlyUserRefuseEveryFile) {
  StartServer();
  fs::create_directories(Remote("full"));
  struct {
    const char* user;
    const char* folder;
    const char* reply;
  } cases[] = {{"writer", "full", "552 Quota exceeded."}, {"reader", "", "550 Not enough privileges."}};
  for (const auto& c : cases) {
    RecordingObserver obs;
    ScriptedPrompter prompts;
    TUploadSession session(obs, prompts);
    ASSERT_TRUE(session.Prepare(Profile(c.user, "secret", c.folder), {Local("x.jpg", "x"), Local("y.htm", "y")},
                                {}));
    ASSERT_TRUE(session.Connect());
    TUploadReport report = session.UploadFilesHere(cancel);
    ASSERT_EQ(report.Failed.size(), 2u) << c.user;
    EXPECT_EQ(report.Failed[0].second, c.reply);
    EXPECT_EQ(Messages(prompts), std::vector<std::string>{"Upload finished: 2 of 2 files failed"});
  }
  // The read-only user works at the root, and no x.jpg was left there.
  EXPECT_FALSE(test::FileExists(Remote("x.jpg")));
}

TEST_F(UploadTest, AbortDuringALargeFileKeepsTheOldFileAndRemovesTheTemporaryOne) {
  // The server is throttled so that the 16,000,000-byte file takes long enough to be cancelled in
  // the middle.
  StartServer({"--throttle", "400000"});
  WriteFile(Remote("photo.jpg"), "the good old file");
  std::string big(16'000'000, 'b');
  std::vector<std::string> files = {Local("first.txt", "first"), Local("photo.jpg", big), Local("z.gif", "z")};
  TUploadSession session(seen, ask);
  ASSERT_TRUE(session.Prepare(Profile(), files, {}));
  ASSERT_TRUE(session.Connect());
  // Cancel once the large file has started to move.
  session.Transfer().OnProgress = [&](std::int64_t position, std::int64_t total) {
    // The kernel's socket buffers may take much of the file at once, so any
    // progress of the large file will do: the server is still reading it.
    if (total == static_cast<std::int64_t>(big.size()) && position > 0) cancel.store(true);
  };
  // Timing starts here, to show that the abort does not wait for the rest of the large file.
  auto start = Clock::now();
  TUploadReport report = session.UploadFilesHere(cancel);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(8)) << "the abort does not wait for the file";
  EXPECT_TRUE(report.Aborted);
  // first.txt is a text file, so it goes first and is the only one sent before the abort.
  EXPECT_EQ(report.Sent, std::vector<std::string>{files[0]});
  EXPECT_FALSE(cancel.load()) << "the flag is cleared once the abort is done";
  EXPECT_TRUE(Messages(ask).empty()) << "an abort shows no final message";
  EXPECT_EQ(ReadFile(Remote("photo.jpg")), "the good old file");
  EXPECT_FALSE(test::FileExists(Remote(".photo.jpg.part")));
  // z.gif comes after the aborted file, so it was never sent.
  EXPECT_FALSE(test::FileExists(Remote("z.gif")));
  EXPECT_TRUE(std::find(seen.Labels.begin(), seen.Labels.end(), "Aborting Upload, please wait...") != seen.Labels.end());

  // "Up One Folder" at the root does nothing; the next upload starts with the first file again.
  session.UpOneFolder();
  // The progress hook is removed, so nothing sets cancel during the second run.
  session.Transfer().OnProgress = nullptr;
  ASSERT_EQ(session.Transfer().State(), fsIdle);
  seen.Finished.clear();
  // The large local file is replaced by a small one. The new content arriving shows that files are
  // read when the upload runs.
  fs::remove(files[1]);
  WriteFile(files[1], "new small photo");
  TUploadReport again = session.UploadFilesHere(cancel);
  EXPECT_TRUE(again.AllArrived());
  EXPECT_EQ(seen.Finished, (std::vector<std::string>{"first.txt", "photo.jpg", "z.gif"}));
  EXPECT_EQ(ReadFile(Remote("photo.jpg")), "new small photo");
}

// Prepare with no files still connects and opens the profile's folder. UpOneFolder moves to the
// parent and lists it again; at "/" it stays at "/".
TEST_F(UploadTest, UpOneFolderAndNewFolder) {
  StartServer();
  fs::create_directories(Remote("public/images"));
  TUploadSession session(seen, ask);
  ASSERT_TRUE(session.Prepare(Profile("writer", "secret", "/public/images"), {}, {}));
  ASSERT_TRUE(session.Connect());
  EXPECT_EQ(session.Transfer().RemotePath(), "/public/images");
  session.UpOneFolder();
  EXPECT_EQ(session.Transfer().RemotePath(), "/public");
  EXPECT_TRUE(seen.Logged("Changing to folder: /public"));
  EXPECT_TRUE(seen.Has("images"));
  // The scripted answer is the folder name NewFolder asks for, and the space in it must survive.
  ask.TextAnswers = {std::string("new one")};
  session.NewFolder();
  EXPECT_TRUE(fs::is_directory(Remote("public/new one")));
  EXPECT_TRUE(seen.Has("new one")) << "the view is listed again";
  EXPECT_EQ(ask.Shown.back().Caption, "Make Folder");
  EXPECT_EQ(ask.Shown.back().Text, "Enter the name of the folder you wish to create on the server.");
  session.UpOneFolder();
  EXPECT_EQ(session.Transfer().RemotePath(), "/");
  session.UpOneFolder();
  EXPECT_EQ(session.Transfer().RemotePath(), "/");
  // An empty publish list completes at once.
  EXPECT_TRUE(session.UploadFilesHere(cancel).AllArrived());
  EXPECT_EQ(Messages(ask), std::vector<std::string>{"Upload Completed!"});
}

// The server started with "--no-mlsd" offers no MLSD, so the listing must still show both the
// folder and the file.
TEST_F(UploadTest, ServersWithoutMlsdAreListedWithList) {
  StartServer({"--no-mlsd"});
  fs::create_directories(Remote("albums"));
  WriteFile(Remote("index.html"), "x");
  TUploadSession session(seen, ask);
  ASSERT_TRUE(session.Prepare(Profile(), {}, {}));
  ASSERT_TRUE(session.Connect());
  EXPECT_TRUE(seen.Has("albums"));
  EXPECT_TRUE(seen.Has("index.html"));
}

// The wrong password must fail the connection, with the 530 reply in the log and the label. The
// password must never appear in a command, the log or a label.
TEST_F(UploadTest, WrongPasswordFailsTheConnectionAndNeverShowsThePassword) {
  StartServer();
  fs::create_directories(Remote("site"));
  TUploadSession session(seen, ask);
  ASSERT_TRUE(session.Prepare(Profile("writer", "Wr0ngPa55", "site"), {}, {}));
  std::vector<std::string> commands;
  // OnFTPReply gets each command as the transfer reports it, where a raw PASS line would show up.
  session.Transfer().OnFTPReply = [&](const std::string& command, int, const std::string&) { commands.push_back(command); };
  EXPECT_FALSE(session.Connect());
  EXPECT_TRUE(seen.Logged("Connection failed: 530 Authentication failed.")) << testing::PrintToString(seen.Log);
  EXPECT_EQ(seen.Labels.back(), "Connection failed: 530 Authentication failed.");
  EXPECT_TRUE(seen.PathLabels.empty()) << "no folder is opened";
  EXPECT_TRUE(std::find(commands.begin(), commands.end(), "PASS ********") != commands.end());
  for (const auto& c : commands) EXPECT_EQ(c.find("Wr0ngPa55"), std::string::npos);
  for (const auto& l : seen.Log) EXPECT_EQ(l.find("Wr0ngPa55"), std::string::npos);
  for (const auto& l : seen.Labels) EXPECT_EQ(l.find("Wr0ngPa55"), std::string::npos);
  // A later "Upload Files Here" does nothing.
  EXPECT_FALSE(session.UploadFilesHere(cancel).Started);
}

// Two failures are tested. A port with no listener is refused, and a socket that listens but never
// speaks must fail within the profile's 2-second timeout. Each must end within 15 seconds and log
// "Disconnected".
TEST_F(UploadTest, RefusedConnectionAndSilentServer) {
  StartServer();  // only for the skip check and the profile
  int refused = FreePort();
  // A listening socket that never answers: the kernel accepts, nobody speaks.
  int silent = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  // a is zeroed, so sin_port is 0 and the kernel picks a free port, which getsockname reads back.
  ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  // After listen, the kernel completes incoming connections into the backlog without any accept
  // call. The client connects but never gets a greeting.
  ASSERT_EQ(::listen(silent, 4), 0);
  ::getsockname(silent, reinterpret_cast<sockaddr*>(&a), &len);
  struct {
    int port;
    const char* expect;
  } cases[] = {{refused, "Connection failed: "}, {ntohs(a.sin_port), "Connection failed: No answer from 127.0.0.1:"}};
  for (const auto& c : cases) {
    RecordingObserver obs;
    TUploadSession session(obs, ask);
    TProfile p = Profile();
    p.Port = std::to_string(c.port);
    p.Timeout = 2;
    ASSERT_TRUE(session.Prepare(p, {}, {}));
    auto start = Clock::now();
    EXPECT_FALSE(session.Connect());
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(15));
    EXPECT_TRUE(obs.Logged(c.expect)) << testing::PrintToString(obs.Log);
    EXPECT_TRUE(obs.Logged("Disconnected"));
  }
  ::close(silent);
}

// A port that is no integer stops Prepare with a message, and the server records no login.
TEST_F(UploadTest, PortThatIsNoNumberStopsBeforeConnecting) {
  StartServer();
  TUploadSession session(seen, ask);
  TProfile p = Profile();
  p.Port = "21a";
  EXPECT_FALSE(session.Prepare(p, {}, {}));
  EXPECT_EQ(Messages(ask), std::vector<std::string>{"'21a' is not a valid integer value"});
  EXPECT_TRUE(server->Logins().empty());
}

// A firewall name with no stored definition stops Prepare with one message, before any login
// reaches the server.
TEST_F(UploadTest, MissingFirewallDefinitionStopsTheUpload) {
  StartServer();
  TUploadSession session(seen, ask);
  TProfile p = Profile();
  p.Firewall = "office";
  EXPECT_FALSE(session.Prepare(p, {}, {}));
  ASSERT_EQ(ask.Shown.size(), 1u);
  EXPECT_NE(ask.Shown[0].Text.find("\"office\", which does not exist"), std::string::npos) << ask.Shown[0].Text;
  EXPECT_TRUE(server->Logins().empty()) << "nothing went around the firewall";
}

// Proxy takes its host and port from the "host:port" text of ProxyServer. The SOCKS types take
// theirs from SocksServer and SocksPort, and every type takes login and password from the SOCKS
// fields.
TEST_F(UploadTest, FirewallTypesMapToProxySettings) {
  StartServer();
  struct {
    TFirewallType type;
    int proxyType;
    const char* host;
    int port;
  } cases[] = {{TFirewallType::Proxy, fptHttpConnect, "proxy.example", 3128},
               {TFirewallType::Socks, fptSocks4, "socks.example", 1080},
               {TFirewallType::Socks4A, fptSocks4A, "socks.example", 1080},
               {TFirewallType::Socks5, fptSocks5, "socks.example", 1080}};
  for (const auto& c : cases) {
    TFirewall f;
    f.FirewallType = c.type;
    f.ProxyServer = "proxy.example:3128";
    f.SocksServer = "socks.example";
    f.SocksPort = 1080;
    f.SocksUserCode = "me";
    f.SocksPassword = "pw";
    // Every case overwrites the same "gate" record. The profile names it "GATE", so the lookup
    // must ignore letter case.
    f.Save("gate");
    TUploadSession session(seen, ask);
    TProfile p = Profile();
    p.Firewall = "GATE";
    ASSERT_TRUE(session.Prepare(p, {}, {}));
    EXPECT_EQ(session.Transfer().ProxyType, c.proxyType);
    EXPECT_EQ(session.Transfer().ProxyHostname, c.host);
    EXPECT_EQ(session.Transfer().ProxyPort, c.port);
    EXPECT_EQ(session.Transfer().ProxyLogin, "me");
    EXPECT_EQ(session.Transfer().ProxyPassword, "pw");
  }
}

// With SavePassword off, Prepare asks for the firewall password. With no scripted answer the
// question counts as cancelled and Prepare fails; with an answer, the answer becomes
// ProxyPassword.
TEST_F(UploadTest, UnsavedFirewallPasswordIsAskedFor) {
  StartServer();
  TFirewall f;
  f.FirewallType = TFirewallType::Socks5;
  f.SocksServer = "127.0.0.1";
  f.SocksUserCode = "me";
  f.SocksPassword = "typed before";
  f.SavePassword = false;
  f.Save("gate");
  TProfile p = Profile();
  p.Firewall = "gate";
  {
    TUploadSession session(seen, ask);
    EXPECT_FALSE(session.Prepare(p, {}, {})) << "cancelled question";
    ASSERT_EQ(ask.Shown.size(), 1u);
    EXPECT_EQ(ask.Shown[0].Kind, "text");
    EXPECT_EQ(ask.Shown[0].Caption, "Firewall Password");
  }
  ask.TextAnswers = {std::string("typed now")};
  TUploadSession session(seen, ask);
  ASSERT_TRUE(session.Prepare(p, {}, {}));
  EXPECT_EQ(session.Transfer().ProxyPassword, "typed now");
}

// Busy is still true after DisconnectServer returns, and WaitUntilIdle waits until the calls are
// done. note records any handler call that comes from a thread other than the caller's.
TEST_F(UploadTest, TransferEventsArriveInOrderOnTheCallersThread) {
  StartServer();
  TFtpTransfer ftp;
  ftp.Hostname = "127.0.0.1";
  ftp.Port = server->Port();
  ftp.Login = "writer";
  ftp.Password = "secret";
  std::vector<std::string> events;
  auto caller = std::this_thread::get_id();
  bool otherThread = false;
  auto note = [&](const std::string& e) {
    otherThread = otherThread || std::this_thread::get_id() != caller;
    events.push_back(e);
  };
  ftp.OnStateChange = [&](int) { note("state " + std::to_string(ftp.State())); };
  ftp.OnConnected = [&](int code, const std::string&) { note("connected " + std::to_string(code)); };
  ftp.OnDone = [&](int code, const std::string&) { note("done " + std::to_string(code)); };
  ftp.OnAfterViewChange = [&] { note("view " + ftp.RemotePath()); };
  ftp.OnDisconnected = [&] { note("disconnected"); };
  ftp.ConnectServer();
  ftp.MakeFolder("up");
  ftp.OpenFolder("up");
  ftp.TransferMode = ftmBinary;
  ftp.UploadFile(Local("f.bin", "data"));
  ftp.DisconnectServer();
  EXPECT_TRUE(ftp.Busy());
  ftp.WaitUntilIdle();
  EXPECT_FALSE(otherThread);
  // at gives the index of an event's first occurrence, or the event count when it never came.
  auto at = [&](const std::string& e) { return std::find(events.begin(), events.end(), e) - events.begin(); };
  EXPECT_EQ(events.front(), "state 1");
  EXPECT_LT(at("state 3"), at("connected 0"));
  EXPECT_LT(at("connected 0"), at("view /up"));
  EXPECT_LT(at("view /up"), at("state 16"));
  EXPECT_LT(at("state 16"), at("done 0"));
  EXPECT_EQ(events.back(), "disconnected");
  EXPECT_EQ(ReadFile(Remote("up/f.bin")), "data");
  // StateText gives the idle text for 4 and an empty string for 18.
  EXPECT_EQ(TFtpTransfer::StateText(4), "Connected to server - idle.");
  EXPECT_EQ(TFtpTransfer::StateText(18), "");
}

// A folder name and a remote file name holding CR LF must each end with a non-empty LastError.
TEST_F(UploadTest, RemoteNamesCannotCarryCommands) {
  StartServer();
  TFtpTransfer ftp;
  ftp.Hostname = "127.0.0.1";
  ftp.Port = server->Port();
  ftp.Login = "writer";
  ftp.Password = "secret";
  ftp.ConnectServer();
  ftp.MakeFolder("x\r\nDELE keep.txt");
  ftp.WaitUntilIdle();
  EXPECT_NE(ftp.LastError(), "");
  ftp.UploadFile(Local("f.txt", "f"), "a\r\nDELE keep.txt");
  ftp.WaitUntilIdle();
  EXPECT_NE(ftp.LastError(), "");
}

}  // namespace
}  // namespace pictaro::test
