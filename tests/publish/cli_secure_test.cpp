// The profile and upload commands with FTPS and SFTP, run as a user or a
// script would: protocol options, trusting a server, and the publish of a
// made gallery over every protocol.
#include <algorithm>

#include "core/publish/known_hosts.h"
#include "core/settings/enum_member.h"
#include "secure_fixture.h"
#include "support/image_fixtures.h"

namespace pictaro::test {
namespace {

namespace fs = std::filesystem;

// True when part occurs anywhere in text.
bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Tests needing SFTP call SetUpSftp themselves; the others start an FTP or FTPS server or none.
struct CliSecure : SftpFixture {
  void SetUp() override {}  // sshd only where a test asks for it

  // Same environment as CliPublish::Run: settings under dir and PICTARO_KEYRING set to 0.
  RunResult Run(std::vector<std::string> args, const std::string& input = "") {
    args.insert(args.begin(), PictaroBinary());
    return RunProgram(args, input, {"PICTARO_CONFIG_DIR=" + dir.Path(), "PICTARO_KEYRING=0"});
  }
  std::string Show(const std::string& name) { return Run({"profile", "show", name}).Out; }

  // A gallery made by the program: pages (text) and pictures (binary).
  std::string Gallery() {
    // Three PNGs, 320, 360 and 400 pixels wide by 240 high, are turned into a gallery by the
    // program's own gallery command. A failed build is reported but still returns the folder.
    std::string src = dir / "pictures", web = dir / "web";
    fs::create_directories(src);
    for (int i = 0; i < 3; ++i) SaveImage(GradientImage(320 + 40 * i, 240, i), src + "/shot" + std::to_string(i) + ".png");
    RunResult r = Run({"gallery", "--quiet", "--out", web, src});
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    return web;
  }
  // Every file of the folder arrived byte for byte.
  void ExpectSame(const std::string& local, const std::string& remote) {
    // Every regular file must match byte for byte. The lower bounds keep an empty or page-less
    // gallery from passing trivially.
    int files = 0;
    for (const auto& e : fs::directory_iterator(local)) {
      if (!e.is_regular_file()) continue;
      ++files;
      std::string name = e.path().filename().string();
      EXPECT_TRUE(ReadFile(e.path().string()) == ReadFile(remote + "/" + name)) << name;
    }
    EXPECT_GE(files, 7);
    int html = 0;
    // The bool adds as 0 or 1, so this counts the .html files.
    for (const auto& e : fs::directory_iterator(local)) html += e.path().extension() == ".html";
    EXPECT_GE(html, 2) << "text files are part of it";
  }
};

TEST_F(CliSecure, ProtocolOptionsMoveTheDefaultPortAndFingerprintsAreStoredNormalized) {
  WriteFile(dir / "pw", "pw\n");
  ASSERT_EQ(Run({"profile", "add", "s", "--protocol", "sftp", "--host", "h", "--password-file", dir / "pw"}).ExitCode,
            0);
  // Without --port, sftp takes 22.
  EXPECT_TRUE(Contains(Show("s"), "ProfileName=s\nProtocol=sftp\nHostName=h\nPort=22\n")) << Show("s");
  ASSERT_EQ(Run({"profile", "edit", "s", "--protocol", "ftps-implicit"}).ExitCode, 0);
  // Changing only the protocol moves the default port, here to 990.
  EXPECT_TRUE(Contains(Show("s"), "Protocol=ftps-implicit\nHostName=h\nPort=990\n")) << Show("s");
  // Protocol names ignore case ("FTPS" is stored as "ftps"). An explicit port replaces the
  // default.
  ASSERT_EQ(Run({"profile", "edit", "s", "--protocol", "FTPS", "--port", "2121"}).ExitCode, 0);
  EXPECT_TRUE(Contains(Show("s"), "Protocol=ftps\nHostName=h\nPort=2121\n"));
  ASSERT_EQ(Run({"profile", "edit", "s", "--protocol", "sftp"}).ExitCode, 0);
  // Once the port was given by hand, switching protocol no longer changes it.
  EXPECT_TRUE(Contains(Show("s"), "Port=2121\n")) << "a port of one's own stays";

  // Refused values exit with 2 and list the accepted names.
  RunResult bad = Run({"profile", "edit", "s", "--protocol", "scp"});
  EXPECT_EQ(bad.ExitCode, 2);
  EXPECT_TRUE(Contains(bad.Err, "--protocol takes ftp, ftps, ftps-implicit or sftp"));

  // A certificate fingerprint as openssl prints it, lower case, no colons.
  std::string hex;
  // 64 lowercase hex digits go in; they are stored as 32 upper-case pairs joined by colons.
  for (int i = 0; i < 32; ++i) hex += "0f";
  std::string colons;
  for (int i = 0; i < 32; ++i) colons += std::string(i ? ":" : "") + "0F";
  ASSERT_EQ(Run({"profile", "edit", "s", "--protocol", "ftps", "--trust-fingerprint", hex}).ExitCode, 0);
  EXPECT_TRUE(Contains(Show("s"), "TrustedFingerprint=" + colons + "\n"));
  // The protocol changes even so, but stderr warns that the stored fingerprint belongs to a
  // certificate.
  RunResult kind = Run({"profile", "edit", "s", "--protocol", "sftp"});
  EXPECT_TRUE(Contains(kind.Err, "warning: the trusted fingerprint is of a certificate")) << kind.Err;
  // Two bytes are far too short for a fingerprint, so the value is refused with 2.
  EXPECT_EQ(Run({"profile", "edit", "s", "--trust-fingerprint", "12:34"}).ExitCode, 2);
  ASSERT_EQ(Run({"profile", "edit", "s", "--trust-fingerprint", ""}).ExitCode, 0);
  EXPECT_TRUE(Contains(Show("s"), "TrustedFingerprint=\n"));
  // With nothing stored, forgetting says so and names the host.
  EXPECT_EQ(Run({"profile", "trust", "s", "--forget"}).Out, "Nothing was trusted for h.\n");
  ASSERT_EQ(Run({"profile", "edit", "s", "--protocol", "ftp"}).ExitCode, 0);
  EXPECT_EQ(Run({"profile", "trust", "s"}).ExitCode, 1) << "plain FTP has nothing to trust";
}

TEST_F(CliSecure, AProfileStoredWithoutAProtocolStillUploadsOverPlainFtp) {
  StartServer();
  // StartServer's skip or assertion only left that helper, so the test must stop here itself.
  if (IsSkipped() || HasFatalFailure()) return;
  WriteFile(dir / "pw", "secret\n");
  ASSERT_EQ(Run({"profile", "add", "old", "--host", "127.0.0.1", "--port", std::to_string(server->Port()), "--user",
                 "writer", "--password-file", dir / "pw"})
                .ExitCode,
            0);
  // As an earlier version wrote it: none of the new values.
  std::string text = ReadFile(dir / "Profiles.ini"), kept;
  // Copies Profiles.ini line by line, each line with its newline, and drops the lines starting
  // with the three keys; rfind(x, 0) == 0 is a starts-with test.
  for (std::size_t i = 0; i < text.size();) {
    auto nl = text.find('\n', i);
    std::string line = text.substr(i, nl - i + 1);
    if (line.rfind("Protocol=", 0) != 0 && line.rfind("TrustedFingerprint=", 0) != 0 && line.rfind("KeyFile=", 0) != 0)
      kept += line;
    i = nl + 1;
  }
  ASSERT_EQ(kept.find("Protocol"), std::string::npos);
  WriteFile(dir / "Profiles.ini", kept);
  // A profile with no stored protocol is shown as ftp.
  EXPECT_TRUE(Contains(Show("old"), "Protocol=ftp\n"));
  // With no --profile, the upload uses the only profile, "old". --verbose puts the server dialog
  // on stderr.
  RunResult r = Run({"upload", "--verbose", Local("a.txt", "one\r\n")});
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  // The .txt file went as text, so its CR LF arrives as LF.
  EXPECT_EQ(ReadFile(Remote("a.txt")), "one\n");
  EXPECT_TRUE(Contains(r.Err, "230 Login successful."));
  EXPECT_FALSE(Contains(r.Err, "secret"));
  EXPECT_FALSE(Contains(r.Err, "AUTH")) << "no TLS was asked for";
}

TEST_F(CliSecure, AnUntrustedServerStopsAScriptUntilItIsTrusted) {
  std::string pem = Certificate("cert");
  auto srv = StartFtps("srv", pem, false);
  PICTARO_NEED_SERVER(srv);
  WriteFile(dir / "pw", "secret\n");
  ASSERT_EQ(Run({"profile", "add", "site", "--protocol", "ftps", "--host", "127.0.0.1", "--port",
                 std::to_string(srv->Port()), "--user", "writer", "--password-file", dir / "pw"})
                .ExitCode,
            0);
  std::string file = Local("index.html", "<p>hi</p>\n");
  // --verbose makes the refusal also show the dialog, which must not reveal the password.
  RunResult refused = Run({"upload", "--verbose", file});
  EXPECT_EQ(refused.ExitCode, 1);
  EXPECT_TRUE(Contains(refused.Err, "pictaro upload: cannot connect to 127.0.0.1:" + std::to_string(srv->Port()) +
                                        ": The certificate of 127.0.0.1 is not trusted: self-signed certificate"))
      << refused.Err;
  EXPECT_TRUE(Contains(refused.Err, "run 'pictaro profile trust site'"));
  // Without a terminal, the trust question counts as answered No.
  EXPECT_TRUE(Contains(refused.Err, "answered No (see 'pictaro profile trust --help')"));
  EXPECT_FALSE(Contains(refused.Err + refused.Out, "secret"));
  EXPECT_FALSE(FileExists(srv->Root() + "/index.html"));

  // Without a terminal, trust needs --yes; it shows the fingerprint to compare.
  EXPECT_EQ(Run({"profile", "trust", "site"}).ExitCode, 1);
  RunResult trust = Run({"profile", "trust", "site", "--yes"});
  EXPECT_EQ(trust.ExitCode, 0) << trust.Err;
  // The fingerprint that is shown and stored must equal openssl's for the same certificate.
  std::string fingerprint = OpensslFingerprint(pem);
  EXPECT_TRUE(Contains(trust.Out, "SHA-256 fingerprint: " + fingerprint)) << trust.Out;
  EXPECT_TRUE(Contains(trust.Out, "trusted for this server profile"));
  EXPECT_TRUE(Contains(Show("site"), "TrustedFingerprint=" + fingerprint + "\n"));

  RunResult sent = Run({"upload", file});
  EXPECT_EQ(sent.ExitCode, 0) << sent.Err;
  EXPECT_EQ(ReadFile(srv->Root() + "/index.html"), "<p>hi</p>\n");

  // Forgotten: refused again.
  EXPECT_EQ(Run({"profile", "trust", "site", "--forget"}).ExitCode, 0);
  EXPECT_TRUE(Contains(Show("site"), "TrustedFingerprint=\n"));
  // After the fingerprint is forgotten, the server is untrusted again.
  EXPECT_EQ(Run({"upload", file}).ExitCode, 1);
}

// Runs the same test once for each protocol value listed below.
struct CliPublishOver : CliSecure, ::testing::WithParamInterface<TFtpProtocol> {};

TEST_P(CliPublishOver, AGalleryArrivesByteForByteAndThePasswordStaysOutOfTheLog) {
  const TFtpProtocol protocol = GetParam();
  std::string web = Gallery();
  // The password file's path is fixed here; its content is written after the branch, once the
  // protocol has chosen the password.
  std::vector<std::string> add = {"profile", "add", "site", "--protocol", ProtocolName(protocol), "--host",
                                  "127.0.0.1", "--password-file", dir / "pw", "--dir", "www", "--timeout", "30"};
  std::string remoteRoot, password;
  std::unique_ptr<FtpTestServer> ftps;
  if (protocol == TFtpProtocol::Sftp) {
    SetUpSftp();
    if (IsSkipped() || HasFatalFailure()) return;
    password = kPassphrase;
    // The server's host key is pinned with --trust-fingerprint, so the upload asks no trust
    // question; the password file carries kPassphrase along with the key file.
    add.insert(add.end(), {"--port", std::to_string(sftp->Port()), "--user", SftpTestServer::User(), "--key-file",
                           userKey, "--trust-fingerprint", SshKeygenFingerprint(hostKey + ".pub")});
    remoteRoot = sftp->Root();
  } else if (protocol == TFtpProtocol::Ftp) {
    StartServer();
    if (IsSkipped() || HasFatalFailure()) return;
    password = "secret";
    add.insert(add.end(), {"--port", std::to_string(server->Port()), "--user", "writer"});
    remoteRoot = server->Root();
  } else {
    std::string pem = Certificate("cert");
    // The last argument picks implicit FTPS; false gives the explicit one.
    ftps = StartFtps("srv", pem, protocol == TFtpProtocol::FtpsImplicit);
    PICTARO_NEED_SERVER(ftps);
    password = "secret";
    add.insert(add.end(), {"--port", std::to_string(ftps->Port()), "--user", "writer", "--trust-fingerprint",
                           OpensslFingerprint(pem)});
    remoteRoot = ftps->Root();
  }
  WriteFile(dir / "pw", password + "\n");
  RunResult added = Run(add);
  ASSERT_EQ(added.ExitCode, 0) << added.Err;

  RunResult r = Run({"upload", "--verbose", "--mkdir", web});
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  ExpectSame(web, remoteRoot + "/www");
  // Even with --verbose, neither output may contain the password.
  EXPECT_FALSE(Contains(r.Out + r.Err, password)) << r.Err;
  EXPECT_TRUE(Contains(r.Err, "Upload Completed!"));
  if (protocol == TFtpProtocol::Sftp) {
    // Pinning also wrote exactly one known_hosts entry for this host and port.
    EXPECT_EQ(FindKnownHostKeys(dir / "known_hosts", "127.0.0.1", sftp->Port()).size(), 1u)
        << "the pinned key was remembered";
  }
}

// kNames is indexed by StoredNumber, so its order must follow the stored numbers of the four
// values, Ftp first and Sftp last.
std::string ProtocolTestName(const ::testing::TestParamInfo<TFtpProtocol>& param) {
  static const char* const kNames[] = {"Ftp", "FtpsExplicit", "FtpsImplicit", "Sftp"};
  return kNames[StoredNumber(param.param)];
}

INSTANTIATE_TEST_SUITE_P(EveryProtocol, CliPublishOver,
                         ::testing::Values(TFtpProtocol::Ftp, TFtpProtocol::FtpsExplicit, TFtpProtocol::FtpsImplicit,
                                           TFtpProtocol::Sftp),
                         ProtocolTestName);

// The SFTP profile goes through the SOCKS proxy and the FTPS profile through the HTTP proxy. Each
// server's record of where the connection came from shows that the proxy was used.
TEST_F(CliSecure, SftpAndFtpsGoThroughProxies) {
  PICTARO_SKIP_WITHOUT_TOOL("/usr/bin/microsocks");
  PICTARO_SKIP_WITHOUT_TOOL(HttpTestProxy::kBinary);
  SetUpSftp();
  if (IsSkipped() || HasFatalFailure()) return;
  SocksTestProxy socks(dir.Path());
  ASSERT_TRUE(socks.Started());
  HttpTestProxy http(dir.Path());
  ASSERT_TRUE(http.Started());
  std::string pem = Certificate("cert");
  auto ftps = StartFtps("srv", pem, false);
  PICTARO_NEED_SERVER(ftps);
  ASSERT_EQ(Run({"firewall", "add", "socks", "--type", "socks5", "--server", "127.0.0.1", "--port",
                 std::to_string(socks.Port())})
                .ExitCode,
            0);
  ASSERT_EQ(Run({"firewall", "add", "web", "--type", "proxy", "--server", "127.0.0.1:" + std::to_string(http.Port())})
                .ExitCode,
            0);
  WriteFile(dir / "sftp-pw", std::string(kPassphrase) + "\n");
  WriteFile(dir / "ftp-pw", "secret\n");
  ASSERT_EQ(Run({"profile", "add", "ssh", "--protocol", "sftp", "--host", "127.0.0.1", "--port",
                 std::to_string(sftp->Port()), "--user", SftpTestServer::User(), "--key-file", userKey,
                 "--password-file", dir / "sftp-pw", "--firewall", "socks", "--trust-fingerprint",
                 SshKeygenFingerprint(hostKey + ".pub")})
                .ExitCode,
            0);
  ASSERT_EQ(Run({"profile", "add", "tls", "--protocol", "ftps", "--host", "127.0.0.1", "--port",
                 std::to_string(ftps->Port()), "--user", "writer", "--password-file", dir / "ftp-pw", "--firewall",
                 "web", "--trust-fingerprint", OpensslFingerprint(pem)})
                .ExitCode,
            0);
  std::string file = Local("p.jpg", std::string(50000, 'p'));
  RunResult viaSocks = Run({"upload", "--profile", "ssh", file});
  EXPECT_EQ(viaSocks.ExitCode, 0) << viaSocks.Err;
  EXPECT_TRUE(ReadFile(SftpRemote("p.jpg")) == ReadFile(file));
  EXPECT_TRUE(Contains(sftp->Log(), std::string("from ") + SocksTestProxy::kOutgoingAddress)) << sftp->Log();
  RunResult viaHttp = Run({"upload", "--profile", "tls", file});
  EXPECT_EQ(viaHttp.ExitCode, 0) << viaHttp.Err;
  EXPECT_TRUE(ReadFile(ftps->Root() + "/p.jpg") == ReadFile(file));
  EXPECT_EQ(ftps->Logins().back(), std::string("writer ") + HttpTestProxy::kOutgoingAddress);
}

}  // namespace
}  // namespace pictaro::test
