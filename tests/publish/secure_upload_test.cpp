// FTPS and SFTP against real servers: certificates and host keys refused
// until trusted, refused again when they change, and the upload sequence
// working the same over each protocol.
#include <algorithm>
#include <chrono>

#include "core/publish/binary_extensions.h"
#include "core/publish/known_hosts.h"
#include "core/publish/server_trust.h"
#include "secure_fixture.h"

namespace pictaro::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Keeps only yes/no prompts, so that plain messages shown during an attempt do not count as
// questions.
std::vector<ShownPrompt> Questions(const ScriptedPrompter& ask) {
  std::vector<ShownPrompt> out;
  for (const auto& s : ask.Shown)
    if (s.Kind == "yesno") out.push_back(s);
  return out;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// One connection attempt with scripted answers; what it saw is left in the
// members.
struct Attempt {
  // `seen` and `ask` are declared before `session`, so they exist when the session is built around
  // them.
  RecordingObserver seen;
  ScriptedPrompter ask;
  std::unique_ptr<TUploadSession> session;
  bool connected = false;

  // The answers are queued in order for each yes/no question. If Prepare fails, Connect is never
  // tried and `connected` stays false. CaFile is set between Prepare and Connect, so it is in
  // place for the certificate check that Connect makes.
  Attempt(const TProfile& profile, std::deque<bool> answers, const std::vector<std::string>& files = {},
          const std::string& caFile = {}) {
    ask.YesNoAnswers = std::move(answers);
    session = std::make_unique<TUploadSession>(seen, ask);
    if (!session->Prepare(profile, files, {})) return;
    session->Transfer().CaFile = caFile;
    connected = session->Connect();
  }
  const TServerIdentity& Identity() const { return session->Transfer().ServerIdentity(); }
  std::string Error() const { return session->Transfer().LastError(); }
  bool LogHas(const std::string& text) const { return seen.Logged(text); }
};

// Runs each TEST_P twice, once with explicit and once with implicit FTPS.
struct FtpsTest : SecureFixture, ::testing::WithParamInterface<TFtpProtocol> {};

// The profile is saved first, because a trusted fingerprint is stored only into a profile that
// already exists.
TEST_P(FtpsTest, SelfSignedCertificateIsRefusedUntilTrustedThenAcceptedAndAChangedOneIsRefusedAgain) {
  const TFtpProtocol protocol = GetParam();
  std::string first = Certificate("first");
  auto srv = StartFtps("srv", first, protocol == TFtpProtocol::FtpsImplicit);
  PICTARO_NEED_SERVER(srv);
  const std::string fingerprint = OpensslFingerprint(first);
  ASSERT_FALSE(fingerprint.empty());
  TProfile p = SecureProfile(protocol, srv->Port());
  p.Save(p.ProfileName);

  // Refused: the question shows the fingerprint; No keeps it refused and
  // the password is never sent.
  {
    // Answers No to the one question about the certificate.
    Attempt a(p, {false});
    EXPECT_FALSE(a.connected);
    EXPECT_EQ(a.Identity().Status, TServerIdentity::Untrusted);
    EXPECT_EQ(a.Identity().Reason, "self-signed certificate");
    EXPECT_EQ(a.Identity().Fingerprint, fingerprint);
    EXPECT_TRUE(Contains(a.Error(), "The certificate of 127.0.0.1 is not trusted: self-signed certificate")) << a.Error();
    auto q = Questions(a.ask);
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].Caption, "Untrusted Certificate");
    EXPECT_TRUE(Contains(q[0].Text, "SHA-256 fingerprint: " + fingerprint)) << q[0].Text;
    EXPECT_TRUE(Contains(q[0].Text, "Subject: CN=127.0.0.1"));
    EXPECT_TRUE(Contains(q[0].Text, "server profile \"secure\""));
    // The server recorded no logins, so the credentials were never sent to an untrusted
    // certificate.
    EXPECT_TRUE(srv->Logins().empty()) << testing::PrintToString(srv->Logins());
    TProfile stored;
    stored.Read("secure");
    EXPECT_EQ(stored.TrustedFingerprint, "");
  }

  // Yes: trusted for the profile, stored, and the upload goes over TLS
  // (the server refuses unprotected logins and data connections).
  std::string jpeg = std::string("\xFF\xD8\r\n", 4) + std::string(200000, 'j');
  std::vector<std::string> files = {Local("index.html", "<p>\r\nhi\n"), Local("photo.jpg", jpeg)};
  {
    Attempt a(p, {true}, files);
    ASSERT_TRUE(a.connected) << a.Error();
    EXPECT_EQ(a.Identity().Status, TServerIdentity::Pinned);
    std::atomic<bool> cancel{false};
    EXPECT_TRUE(a.session->UploadFilesHere(cancel).AllArrived()) << testing::PrintToString(a.seen.Log);
    EXPECT_EQ(ReadFile(srv->Root() + "/index.html"), "<p>\nhi\n") << "text files still go in ASCII mode";
    EXPECT_TRUE(ReadFile(srv->Root() + "/photo.jpg") == jpeg);
    EXPECT_TRUE(a.LogHas("trusted for this server profile (SHA-256 " + fingerprint + ")"));
    EXPECT_TRUE(a.LogHas("230 Login successful."));
    // "secret" is the profile's password; it must not appear in the log.
    EXPECT_FALSE(a.LogHas("secret"));
    TProfile stored;
    stored.Read("secure");
    EXPECT_EQ(stored.TrustedFingerprint, fingerprint);
  }

  // The stored trust holds without a question.
  p.Read("secure");
  {
    // No answers are queued, and no question is asked.
    Attempt a(p, {});
    EXPECT_TRUE(a.connected) << a.Error();
    EXPECT_TRUE(Questions(a.ask).empty());
  }

  // Another certificate at the server: refused again, and said to differ.
  auto second = StartFtps("srv2", Certificate("second"), protocol == TFtpProtocol::FtpsImplicit);
  PICTARO_NEED_SERVER(second);
  p.Port = std::to_string(second->Port());
  {
    Attempt a(p, {false});
    EXPECT_FALSE(a.connected);
    EXPECT_EQ(a.Identity().Status, TServerIdentity::Untrusted);
    // KnownFingerprint reports the old pin, so the question can say that the certificate differs.
    EXPECT_EQ(a.Identity().KnownFingerprint, fingerprint);
    EXPECT_TRUE(Contains(a.Error(), "It is not the certificate trusted for this server profile")) << a.Error();
    auto q = Questions(a.ask);
    ASSERT_EQ(q.size(), 1u);
    EXPECT_TRUE(Contains(q[0].Text, "This is NOT the certificate trusted before"));
    TProfile stored;
    stored.Read("secure");
    EXPECT_EQ(stored.TrustedFingerprint, fingerprint) << "a refused certificate changes nothing";
  }
}

// Names the instances ".../Explicit" and ".../Implicit" in test output.
std::string TlsTestName(const ::testing::TestParamInfo<TFtpProtocol>& param) {
  return param.param == TFtpProtocol::FtpsExplicit ? "Explicit" : "Implicit";
}

INSTANTIATE_TEST_SUITE_P(ExplicitAndImplicit, FtpsTest,
                         ::testing::Values(TFtpProtocol::FtpsExplicit, TFtpProtocol::FtpsImplicit), TlsTestName);

struct FtpsRules : SecureFixture {};

TEST_F(FtpsRules, CertificateOfAKnownAuthorityVerifiesAndMustNameTheHost) {
  PICTARO_SKIP_WITHOUT_TOOL("/usr/bin/openssl");
  std::string ca = dir / "ca.pem", caKey = dir / "ca.key";
  ASSERT_EQ(MakeTestCa(ca, caKey), "");
  std::string good = dir / "good.pem", other = dir / "other.pem";
  ASSERT_EQ(MakeCaSignedCertificate(good, "127.0.0.1", ca, caKey), "");
  ASSERT_EQ(MakeCaSignedCertificate(other, "127.0.0.2", ca, caKey), "");

  auto srv = StartFtps("good", good, false);
  PICTARO_NEED_SERVER(srv);
  Attempt ok(SecureProfile(TFtpProtocol::FtpsExplicit, srv->Port()), {}, {}, ca);
  EXPECT_TRUE(ok.connected) << ok.Error();
  EXPECT_EQ(ok.Identity().Status, TServerIdentity::Verified);
  EXPECT_TRUE(Questions(ok.ask).empty());
  EXPECT_EQ(ok.Identity().Issuer, "CN=Pictaro Test CA");

  // Signed by the same authority, but for another address.
  auto wrong = StartFtps("other", other, false);
  PICTARO_NEED_SERVER(wrong);
  // A No answer is queued in case a question comes; the connection must still fail.
  Attempt refused(SecureProfile(TFtpProtocol::FtpsExplicit, wrong->Port()), {false}, {}, ca);
  EXPECT_FALSE(refused.connected);
  EXPECT_EQ(refused.Identity().Reason, "it was not issued for 127.0.0.1");
  EXPECT_TRUE(Contains(refused.Error(), "The certificate of 127.0.0.1 is not trusted: it was not issued for 127.0.0.1"))
      << refused.Error();

  // A host name is checked too: the good certificate names only the address.
  TProfile byName = SecureProfile(TFtpProtocol::FtpsExplicit, srv->Port());
  byName.HostName = "localhost";
  Attempt named(byName, {false}, {}, ca);
  EXPECT_FALSE(named.connected);
  EXPECT_EQ(named.Identity().Reason, "it was not issued for localhost");

  // Without the authority, the good certificate does not verify either.
  Attempt unknown(SecureProfile(TFtpProtocol::FtpsExplicit, srv->Port()), {false});
  EXPECT_FALSE(unknown.connected);
  EXPECT_EQ(unknown.Identity().Reason, "unable to get local issuer certificate");
}

// Starts the plain FTP server from FtpFixture. A Yes is queued, but no question may come, because
// there is no certificate.
TEST_F(FtpsRules, ExplicitTlsAgainstAPlainServerStopsBeforeThePassword) {
  StartServer();
  if (IsSkipped() || HasFatalFailure()) return;
  Attempt a(SecureProfile(TFtpProtocol::FtpsExplicit, server->Port()), {true});
  EXPECT_FALSE(a.connected);
  EXPECT_TRUE(Contains(a.Error(), "does not offer FTP over TLS")) << a.Error();
  EXPECT_TRUE(Contains(a.Error(), "the password was not sent"));
  EXPECT_FALSE(a.LogHas("PASS"));
  EXPECT_TRUE(Questions(a.ask).empty()) << "there is no certificate to trust";
  // The server's login record stays empty: the connection stopped before USER or PASS.
  EXPECT_EQ(ReadFile(dir / "srv/logins.txt"), "");
}

TEST_F(FtpsRules, AbortOverTlsKeepsTheOldFileAndRemovesTheTemporaryOne) {
  std::string pem = Certificate("slow");
  // The extra --throttle argument slows the test server, so the upload is still under way when the
  // cancel lands.
  auto srv = StartFtps("slow", pem, false, {"--throttle", "300000"});
  PICTARO_NEED_SERVER(srv);
  WriteFile(srv->Root() + "/photo.jpg", "the good old file");
  TProfile p = SecureProfile(TFtpProtocol::FtpsExplicit, srv->Port());
  // Pinning the fingerprint skips the question, so the attempt connects without answers.
  p.TrustedFingerprint = OpensslFingerprint(pem);
  std::string big(12'000'000, 'b');
  Attempt a(p, {}, {Local("photo.jpg", big)});
  ASSERT_TRUE(a.connected) << a.Error();
  std::atomic<bool> cancel{false};
  // Cancels as soon as any bytes of the file have gone out.
  a.session->Transfer().OnProgress = [&](std::int64_t position, std::int64_t) {
    if (position > 0) cancel.store(true);
  };
  auto start = Clock::now();
  TUploadReport report = a.session->UploadFilesHere(cancel);
  // The ten-second limit shows that the abort does not wait for the whole 12 MB file.
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
  EXPECT_TRUE(report.Aborted);
  EXPECT_EQ(ReadFile(srv->Root() + "/photo.jpg"), "the good old file");
  // The upload goes to ".photo.jpg.part", so the old file survives; the abort must also remove
  // that temporary file.
  EXPECT_FALSE(FileExists(srv->Root() + "/.photo.jpg.part"));
}

TEST_F(FtpsRules, CutOffFileOverTlsFailsWithBothSizesAndKeepsTheOldOne) {
  // The server keeps all but the last bytes and still answers 226, as one
  // does whose TLS data connection ended with a reset.
  std::string pem = Certificate("cut");
  // With --truncate 3, the server keeps 4 + 60000 - 3 = 60001 of the 60004 bytes sent, so the
  // error must name both sizes.
  auto srv = StartFtps("cut", pem, false, {"--truncate", "3"});
  PICTARO_NEED_SERVER(srv);
  WriteFile(srv->Root() + "/photo.jpg", "the good old file");
  TProfile p = SecureProfile(TFtpProtocol::FtpsExplicit, srv->Port());
  p.TrustedFingerprint = OpensslFingerprint(pem);
  std::string jpeg = std::string("\xFF\xD8\r\n", 4) + std::string(60000, 'j');
  Attempt a(p, {}, {Local("photo.jpg", jpeg)});
  ASSERT_TRUE(a.connected) << a.Error();
  std::atomic<bool> cancel{false};
  TUploadReport report = a.session->UploadFilesHere(cancel);
  ASSERT_EQ(report.Failed.size(), 1u);
  EXPECT_TRUE(Contains(report.Failed[0].second, "kept 60001 bytes of photo.jpg, which has 60004"))
      << report.Failed[0].second;
  EXPECT_EQ(ReadFile(srv->Root() + "/photo.jpg"), "the good old file");
  EXPECT_FALSE(FileExists(srv->Root() + "/.photo.jpg.part"));
}

// --- SFTP -----------------------------------------------------------------

struct SftpTest : SftpFixture {};

// Walks one server through No, Yes, a known key, a changed key, and forgetting.
TEST_F(SftpTest, FirstConnectionAsksToTrustTheHostKeyAndAChangedKeyIsRefused) {
  const std::string fingerprint = SshKeygenFingerprint(hostKey + ".pub");
  ASSERT_FALSE(fingerprint.empty());
  TProfile p = SftpProfile();
  // The port is kept so sshd can be restarted later on the same address with another host key.
  const int port = sftp->Port();

  // No: refused, nothing remembered.
  {
    Attempt a(p, {false});
    EXPECT_FALSE(a.connected);
    EXPECT_EQ(a.Identity().Status, TServerIdentity::Unknown);
    EXPECT_EQ(a.Identity().Fingerprint, fingerprint);
    EXPECT_TRUE(Contains(a.Error(), "The host key of 127.0.0.1:" + std::to_string(port) + " is not known"))
        << a.Error();
    auto q = Questions(a.ask);
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].Caption, "Unknown Host Key");
    EXPECT_TRUE(Contains(q[0].Text, "Fingerprint: " + fingerprint)) << q[0].Text;
    EXPECT_TRUE(Contains(q[0].Text, "Key type: ssh-ed25519"));
    // A refused key must leave no line in known_hosts.
    EXPECT_TRUE(FindKnownHostKeys(KnownHostsPath(), "127.0.0.1", port).empty());
    // The sshd log shows no public-key login, so authentication never started.
    EXPECT_FALSE(Contains(sftp->Log(), "Accepted publickey")) << "no login before the key is trusted";
  }
  // Yes: remembered in the known hosts, connected and logged in.
  {
    Attempt a(p, {true});
    ASSERT_TRUE(a.connected) << a.Error();
    EXPECT_EQ(a.Identity().Status, TServerIdentity::Added);
    auto known = FindKnownHostKeys(KnownHostsPath(), "127.0.0.1", port);
    ASSERT_EQ(known.size(), 1u);
    EXPECT_EQ(known[0].Fingerprint, fingerprint);
    // With no host folder in the profile, the session starts in the server's root.
    EXPECT_EQ(a.session->Transfer().RemotePath(), sftp->Root());
  }
  // Known now: no question.
  {
    Attempt a(p, {});
    EXPECT_TRUE(a.connected) << a.Error();
    EXPECT_EQ(a.Identity().Status, TServerIdentity::Known);
    EXPECT_TRUE(Questions(a.ask).empty());
  }
  // Another host key at the same address: refused without a question, even
  // by a user who would say yes.
  std::string newKey = dir / "ssh/new_host_key";
  ASSERT_EQ(MakeSshKey(newKey), "");
  StartSftp(newKey, port);
  if (IsSkipped() || HasFatalFailure()) return;
  {
    // A Yes is queued, but a changed key is refused without asking, so the answer is never used.
    Attempt a(p, {true});
    EXPECT_FALSE(a.connected);
    EXPECT_EQ(a.Identity().Status, TServerIdentity::Changed);
    EXPECT_TRUE(Questions(a.ask).empty());
    EXPECT_TRUE(Contains(a.Error(), "has changed")) << a.Error();
    EXPECT_TRUE(Contains(a.Error(), fingerprint)) << "names the key trusted before";
    EXPECT_TRUE(Contains(a.Error(), SshKeygenFingerprint(newKey + ".pub")));
  }
  // Forgetting the old key lets the user trust the new one.
  TProfile stored = p;
  // `stored` has no pin, so the count 1 is the one known key removed.
  EXPECT_EQ(ForgetServerTrust(stored), 1);
  {
    // With the key forgotten, the question comes back, and Yes connects.
    Attempt a(p, {true});
    EXPECT_TRUE(a.connected) << a.Error();
    EXPECT_EQ(Questions(a.ask).size(), 1u);
  }
}

// A matching pin is accepted silently, and the key is also written to known_hosts.
TEST_F(SftpTest, PinnedFingerprintIsAcceptedWithoutAQuestionAndAWrongKeyFailsTheLogin) {
  TProfile p = SftpProfile();
  p.TrustedFingerprint = SshKeygenFingerprint(hostKey + ".pub");
  Attempt a(p, {});
  EXPECT_TRUE(a.connected) << a.Error();
  EXPECT_TRUE(Questions(a.ask).empty());
  EXPECT_EQ(FindKnownHostKeys(KnownHostsPath(), "127.0.0.1", sftp->Port()).size(), 1u);

  // A key the server does not know: the login fails with a clear reason.
  std::string stranger = dir / "ssh/stranger";
  ASSERT_EQ(MakeSshKey(stranger), "");
  p.KeyFile = stranger;
  // An unauthorized user key: the host key is already known, so the status is Known and only the
  // login fails. "uthentication" matches either capitalisation of the error.
  Attempt refused(p, {});
  EXPECT_FALSE(refused.connected);
  EXPECT_TRUE(Contains(refused.Error(), "uthentication")) << refused.Error();
  EXPECT_EQ(refused.Identity().Status, TServerIdentity::Known);
}

// The site folder already holds b.jpg. The three local files cover CR LF text, binary data with CR
// and LF bytes, and a name with a space.
TEST_F(SftpTest, UploadSendsTextUnchangedReplacesOldFilesAndMakesFolders) {
  TProfile p = SftpProfile();
  p.TrustedFingerprint = SshKeygenFingerprint(hostKey + ".pub");
  fs::create_directories(SftpRemote("site"));
  WriteFile(SftpRemote("site/b.jpg"), "old picture");
  std::string html = "<p>\r\none</p>\ntwo\r\n";
  std::string jpeg = std::string("\xFF\xD8\r\n\n", 5) + std::string(300000, '\x01');
  std::vector<std::string> files = {Local("a.html", html), Local("b.jpg", jpeg), Local("c d.css", "x{}\r\n")};
  p.HostDirName = "site";
  Attempt a(p, {}, files);
  ASSERT_TRUE(a.connected) << a.Error();
  EXPECT_EQ(a.session->Transfer().RemotePath(), SftpRemote("site"));
  // b.jpg is already among what the observer recorded by the time Connect has returned.
  EXPECT_TRUE(a.seen.Has("b.jpg"));
  std::atomic<bool> cancel{false};
  TUploadReport report = a.session->UploadFilesHere(cancel);
  EXPECT_TRUE(report.AllArrived()) << testing::PrintToString(report.Failed);
  // Files finish in the order text first, then binary, whatever the order of the list.
  EXPECT_EQ(a.seen.Finished, (std::vector<std::string>{"a.html", "c d.css", "b.jpg"})) << "text files first";
  EXPECT_TRUE(ReadFile(SftpRemote("site/a.html")) == html) << "SFTP has no ASCII mode";
  EXPECT_EQ(ReadFile(SftpRemote("site/c d.css")), "x{}\r\n");
  EXPECT_TRUE(ReadFile(SftpRemote("site/b.jpg")) == jpeg) << "the old file was replaced";
  // Exactly three entries remain: the uploaded files, with no leftover temporary file.
  EXPECT_EQ(std::distance(fs::directory_iterator(SftpRemote("site")), fs::directory_iterator()), 3)
      << "no temporary files left";
  EXPECT_EQ(a.seen.GaugePosition, 3);
  EXPECT_TRUE(a.LogHas("Stored " + SftpRemote("site/b.jpg")));
  EXPECT_EQ(a.session->Transfer().State(), fsDisconnected) << "completed: disconnected";

  // Folders: nested creation, opening, and up one folder.
  Attempt b(p, {});
  ASSERT_TRUE(b.connected) << b.Error();
  // Creates both nested folders, including one whose name holds a space and quotes, and leaves the
  // session in the deepest.
  EXPECT_TRUE(b.session->MakePath("new/deeper \"quoted\""));
  EXPECT_TRUE(fs::is_directory(SftpRemote("site/new/deeper \"quoted\"")));
  EXPECT_EQ(b.session->Transfer().RemotePath(), SftpRemote("site/new/deeper \"quoted\""));
  b.session->UpOneFolder();
  EXPECT_EQ(b.session->Transfer().RemotePath(), SftpRemote("site/new"));
  // Opening a folder that does not exist fails and leaves an error.
  EXPECT_FALSE(b.session->OpenFolder("missing"));
  EXPECT_FALSE(b.session->Transfer().LastError().empty());
  // Neither attempt logged the key passphrase.
  for (const auto& line : a.seen.Log) EXPECT_FALSE(Contains(line, kPassphrase)) << line;
  for (const auto& line : b.seen.Log) EXPECT_FALSE(Contains(line, kPassphrase)) << line;
}

TEST_F(SftpTest, AbortThroughASlowLineKeepsTheOldFileAndRemovesTheTemporaryOne) {
  // A relay slows traffic between the client and sshd; the profile connects to the relay's port.
  ThrottledRelay relay(dir.Path(), sftp->Port(), 400000);
  ASSERT_TRUE(relay.Started());
  TProfile p = SftpProfile(relay.Port());
  p.TrustedFingerprint = SshKeygenFingerprint(hostKey + ".pub");
  WriteFile(SftpRemote("photo.jpg"), "the good old file");
  std::string big(12'000'000, 'b');
  std::vector<std::string> files = {Local("first.txt", "first"), Local("photo.jpg", big), Local("z.gif", "z")};
  Attempt a(p, {}, files);
  ASSERT_TRUE(a.connected) << a.Error();
  std::atomic<bool> cancel{false};
  // Cancels only during the 12 MB file (matched by its total size), so first.txt completes and
  // z.gif is never sent.
  a.session->Transfer().OnProgress = [&](std::int64_t position, std::int64_t total) {
    if (total == static_cast<std::int64_t>(big.size()) && position > 0) cancel.store(true);
  };
  auto start = Clock::now();
  TUploadReport report = a.session->UploadFilesHere(cancel);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(10)) << "the abort does not wait for the file";
  EXPECT_TRUE(report.Aborted);
  // Only first.txt counts as sent.
  EXPECT_EQ(report.Sent, std::vector<std::string>{files[0]});
  EXPECT_EQ(ReadFile(SftpRemote("photo.jpg")), "the good old file");
  EXPECT_FALSE(FileExists(SftpRemote(".photo.jpg.part")));
  EXPECT_FALSE(FileExists(SftpRemote("z.gif")));
}

}  // namespace
}  // namespace pictaro::test
