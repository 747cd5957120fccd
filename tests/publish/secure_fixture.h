#pragma once
// Shared parts of the FTPS and SFTP tests: certificates and keys made by the
// test, FTPS servers (pyftpdlib's TLS handler) and sshd, and profiles for
// them.
#include <memory>
#include <string>

#include "core/publish/protocol.h"
#include "ftp_fixture.h"

namespace pictaro::test {

struct SecureFixture : FtpFixture {
  // An FTPS server with the certificate `pem` (explicit unless `implicit`);
  // null, with skipReason set when the system lacks what it needs.
  std::unique_ptr<FtpTestServer> StartFtps(const std::string& folder, const std::string& pem, bool implicit,
                                           const std::vector<std::string>& extra = {}) {
    for (const char* tool : {"/usr/bin/python3", "/usr/bin/openssl"})
      if (!HaveTool(tool)) {
        skipReason = std::string(tool) + " is not installed";
        return nullptr;
      }
    std::filesystem::create_directories(dir / folder);
    std::vector<std::string> args = {"--tls", pem};
    if (implicit) args.push_back("--implicit");
    args.insert(args.end(), extra.begin(), extra.end());
    auto s = std::make_unique<FtpTestServer>(dir / folder, args);
    if (!s->Started() && s->Error().find("No module named") != std::string::npos) {
      skipReason = "FTPS test server cannot start: " + s->Error();
      return nullptr;
    }
    EXPECT_TRUE(s->Started()) << s->Error();
    return s->Started() ? std::move(s) : nullptr;
  }

  // A self-signed certificate for 127.0.0.1, made in the test folder
  // (nothing without openssl; StartFtps then skips).
  std::string Certificate(const std::string& name) {
    std::string pem = dir / (name + ".pem");
    if (!HaveTool("/usr/bin/openssl")) return pem;
    std::string error = MakeSelfSignedCertificate(pem, "127.0.0.1");
    EXPECT_EQ(error, "");
    return pem;
  }

  TProfile SecureProfile(TFtpProtocol protocol, int port) const {
    TProfile p;
    p.ProfileName = "secure";
    p.HostName = "127.0.0.1";
    p.Port = std::to_string(port);
    p.Username = "writer";
    p.Password = "secret";
    p.Protocol = protocol;
    p.Timeout = 20;
    return p;
  }

  std::string skipReason;
};

#define PICTARO_NEED_SERVER(server)                         \
  do {                                                      \
    if (!(server)) {                                        \
      if (!skipReason.empty()) GTEST_SKIP() << skipReason;  \
      FAIL() << "the test server did not start";            \
    }                                                       \
  } while (0)

// sshd with a host key and an authorized user key (protected by a
// passphrase, which the profile's password unlocks) made by the test.
struct SftpFixture : SecureFixture {
  static constexpr const char* kPassphrase = "key-secret";
  std::unique_ptr<SftpTestServer> sftp;
  std::string hostKey, userKey;

  void SetUp() override { SetUpSftp(); }

  // Keys and a running sshd; skips (or fails) the test when it cannot.
  void SetUpSftp() {
    for (const char* tool : {"/usr/bin/ssh-keygen", SftpTestServer::kBinary})
      if (!HaveTool(tool)) GTEST_SKIP() << tool << " is not installed (openssh-client, openssh-server)";
    std::filesystem::create_directories(dir / "ssh");
    hostKey = dir / "ssh/host_key";
    userKey = dir / "ssh/user_key";
    ASSERT_EQ(MakeSshKey(hostKey), "");
    ASSERT_EQ(MakeSshKey(userKey, kPassphrase), "");
    StartSftp(hostKey);
  }

  // (Re)starts sshd; with `port`, on the address of the server before.
  void StartSftp(const std::string& key, int port = 0) {
    sftp.reset();
    std::filesystem::create_directories(dir / "sshd");
    sftp = std::make_unique<SftpTestServer>(dir / "sshd", key, userKey + ".pub", port);
    if (sftp->Started()) return;
    std::string why = sftp->Error();
    // Only a system without what sshd needs is a reason to skip.
    if (why.find("is not installed") != std::string::npos || why.find("/run/sshd") != std::string::npos ||
        why.find("Privilege separation user") != std::string::npos)
      GTEST_SKIP() << "sshd cannot run here: " << why;
    FAIL() << "sshd did not start:\n" << why;
  }

  TProfile SftpProfile(int port = 0) const {
    TProfile p = SecureProfile(TFtpProtocol::Sftp, port ? port : sftp->Port());
    p.Username = SftpTestServer::User();
    p.Password = kPassphrase;
    p.KeyFile = userKey;
    return p;
  }
  std::string SftpRemote(const std::string& relative) const { return sftp->Root() + "/" + relative; }
};

}  // namespace pictaro::test
