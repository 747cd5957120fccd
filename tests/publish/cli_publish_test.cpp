// The profile, firewall and upload commands, run as a user would, with
// uploads through the local proxies.
#include <algorithm>

#include "ftp_fixture.h"

namespace pictaro::test {
namespace {

namespace fs = std::filesystem;

// Runs the built program as a child process, as a user would. Each run points PICTARO_CONFIG_DIR
// at the test's folder and sets PICTARO_KEYRING to 0, so the stored settings, such as
// Profiles.ini, are read and written under dir.
struct CliPublish : FtpFixture {
  RunResult Run(std::vector<std::string> args, const std::string& input = "") {
    // The binary goes in front, so callers pass only the words that follow the program name.
    args.insert(args.begin(), PictaroBinary());
    return RunProgram(args, input, {"PICTARO_CONFIG_DIR=" + dir.Path(), "PICTARO_KEYRING=0"});
  }
  // A converted folder to publish: two pages and two pictures.
  std::string Folder() {
    // The page has CR LF line ends and both pictures contain CR and LF bytes. ExpectPublished
    // wants the pages with LF only and the pictures unchanged, so sending pictures as text, or
    // pages as binary, fails. Calling it again rewrites the same files.
    std::string folder = dir / "web";
    fs::create_directories(folder);
    WriteFile(folder + "/index.html", "<html>\r\n</html>\r\n");
    WriteFile(folder + "/page2.html", "two\n");
    WriteFile(folder + "/photo1.jpg", std::string("\xFF\xD8\r\n", 4) + std::string(70000, 'j'));
    WriteFile(folder + "/photo2.png", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(5000, 'p'));
    return folder;
  }
  // Pictures are compared with == inside EXPECT_TRUE, so a failure does not print both large
  // contents.
  void ExpectPublished(const std::string& remote) {
    EXPECT_EQ(ReadFile(Remote(remote + "/index.html")), "<html>\n</html>\n");
    EXPECT_EQ(ReadFile(Remote(remote + "/page2.html")), "two\n");
    EXPECT_TRUE(ReadFile(Remote(remote + "/photo1.jpg")) == ReadFile(dir / "web/photo1.jpg"));
    EXPECT_TRUE(ReadFile(Remote(remote + "/photo2.png")) == ReadFile(dir / "web/photo2.png"));
  }
  // The password goes through a file, so it never appears among the arguments. The profile "site"
  // uses the running server's port, so StartServer must come first. An empty firewall adds no
  // --firewall option. Returns stderr for callers that check warnings.
  std::string AddProfile(const std::string& firewall = "") {
    WriteFile(dir / "pw", "secret\n");
    std::vector<std::string> args = {"profile", "add", "site", "--host", "127.0.0.1", "--port",
                                     std::to_string(server->Port()), "--user", "writer", "--dir", "www",
                                     "--password-file", dir / "pw", "--timeout", "20"};
    if (!firewall.empty()) args.insert(args.end(), {"--firewall", firewall});
    RunResult r = Run(args);
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    return r.Err;
  }
};

TEST_F(CliPublish, ProfileCommandsKeepThePasswordOutOfSight) {
  StartServer();
  AddProfile();
  RunResult show = Run({"profile", "show"});
  EXPECT_EQ(show.ExitCode, 0);
  // The stored password is shown only as asterisks; neither the output nor Profiles.ini may
  // contain it.
  EXPECT_NE(show.Out.find("HostName=127.0.0.1\n"), std::string::npos);
  EXPECT_NE(show.Out.find("Password=********\n"), std::string::npos);
  EXPECT_NE(show.Out.find("HostDirName=www\n"), std::string::npos);
  EXPECT_EQ(show.Out.find("secret"), std::string::npos);
  EXPECT_EQ(ReadFile(dir / "Profiles.ini").find("secret"), std::string::npos);
  EXPECT_EQ(Run({"profile", "list"}).Out, "* site\n");

  // Names: duplicates (case ignored) and bad characters are refused, in adding and renaming.
  RunResult dup = Run({"profile", "add", "SITE", "--password-stdin"}, "x\n");
  EXPECT_EQ(dup.ExitCode, 1);
  EXPECT_NE(dup.Err.find("The server profile name \"SITE\" already exists. Please select another name."),
            std::string::npos);
  EXPECT_EQ(Run({"profile", "add", "bad|name", "--password-stdin"}, "\n").ExitCode, 1);
  EXPECT_EQ(Run({"profile", "add", "other", "--host", "h", "--password-stdin"}, "pw2\n").ExitCode, 0);
  // Renaming to "Site" collides with "site" ignoring case, just like adding does.
  RunResult rename = Run({"profile", "edit", "other", "--rename", "Site"});
  EXPECT_EQ(rename.ExitCode, 1);
  EXPECT_NE(rename.Err.find("already exists"), std::string::npos);
  EXPECT_EQ(Run({"profile", "edit", "other", "--rename", "a:b"}).ExitCode, 1);
  EXPECT_EQ(Run({"profile", "edit", "other", "--rename", "third", "--port", "2121"}).ExitCode, 0);
  // Adding "other" moved the "*" mark to it, and the mark followed it through the rename.
  EXPECT_EQ(Run({"profile", "list"}).Out, "  site\n* third\n");
  EXPECT_NE(Run({"profile", "show", "third"}).Out.find("Port=2121\nUsername=\nPassword=********"), std::string::npos)
      << "the password stays with the renamed profile";
  // Without a terminal there is nobody to answer the confirmation, so removal needs --yes.
  EXPECT_EQ(Run({"profile", "remove", "third"}).ExitCode, 1) << "no terminal to confirm on";
  EXPECT_EQ(Run({"profile", "remove", "third", "--yes"}).ExitCode, 0);
  EXPECT_EQ(Run({"profile", "list"}).Out, "  site\n");
  // An unknown option exits with 2, apart from the 1 for refused values.
  EXPECT_EQ(Run({"profile", "add", "x", "--password", "secret"}).ExitCode, 2) << "no password argument exists";
}

TEST_F(CliPublish, UploadPublishesAFolderAndExitsZero) {
  StartServer();
  AddProfile();
  // www/holiday does not exist on the server; --mkdir creates it.
  RunResult r = Run({"upload", "--remote", "www/holiday", "--mkdir", Folder()});
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  ExpectPublished("www/holiday");
  // One line per file and the counts.
  EXPECT_EQ(std::count(r.Out.begin(), r.Out.end(), '\n'), 5) << r.Out;
  // Each file line names the local path that was sent.
  EXPECT_NE(r.Out.find("sent " + dir / "web/index.html"), std::string::npos);
  // Four file lines plus this summary make the 5 newlines counted above. The leading \n is the end
  // of the last file line, so the summary stands on a line of its own.
  EXPECT_TRUE(r.Out.ends_with("\n4 sent, 0 skipped (unchanged), 0 failed\n")) << r.Out;
  EXPECT_NE(r.Err.find("Upload Completed!"), std::string::npos);
  // A single login shows that all four files went over one connection.
  EXPECT_EQ(server->Logins(), std::vector<std::string>{"writer 127.0.0.1"});
}

TEST_F(CliPublish, UploadQuietPrintsNothingButErrors) {
  StartServer();
  AddProfile();
  RunResult r = Run({"upload", "--quiet", "--remote", "www/holiday", "--mkdir", Folder()});
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  ExpectPublished("www/holiday");
  EXPECT_EQ(r.Out, "");
  EXPECT_EQ(r.Err, "");
  // A missing local file makes the run exit with 1, and in quiet mode its error is the only
  // output.
  r = Run({"upload", "--quiet", "--remote", "www/holiday", Folder(), dir / "nothere.jpg"});
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(r.Out, "");
  EXPECT_NE(r.Err.find("nothere.jpg: no such file"), std::string::npos) << r.Err;
}

TEST_F(CliPublish, CtrlCLetsTheFileInHandArriveStopsBeforeTheNextAndExits130) {
  // About three seconds a file on this line: long enough to press Ctrl-C
  // while the first one moves.
  StartServer({"--throttle", "400000"});
  AddProfile();
  // With no --remote, the profile's www is used. It has to exist because there is no --mkdir.
  fs::create_directories(Remote("www"));
  std::vector<std::string> files;
  // Each file is 1,200,000 bytes, so at the throttled rate the first one is still moving when the
  // interrupt comes.
  for (char c : {'a', 'b', 'c'}) files.push_back(Local(std::string(1, c) + ".jpg", std::string(1'200'000, c)));
  // RunProgramAndInterrupt is called directly, so argv carries the binary itself and the same
  // environment as Run.
  std::vector<std::string> argv{PictaroBinary(), "upload"};
  argv.insert(argv.end(), files.begin(), files.end());
  // The interrupt is sent once a.jpg is being written under its partial name ".a.jpg.part".
  InterruptedRun r = RunProgramAndInterrupt(argv, {"PICTARO_CONFIG_DIR=" + dir.Path(), "PICTARO_KEYRING=0"},
                                            [&] { return FileExists(Remote("www/.a.jpg.part")); });
  // ASSERT stops the test if the condition never became true, because the checks below would mean
  // nothing then.
  ASSERT_TRUE(r.Interrupted) << r.Err;
  // 130 is the usual code for a run ended by an interrupt (128 + 2).
  EXPECT_EQ(r.ExitCode, 130) << r.Err;
  EXPECT_NE(r.Err.find("pictaro upload: cancelled"), std::string::npos) << r.Err;
  // The partial file was finished and took its final name, instead of being dropped.
  EXPECT_TRUE(ReadFile(Remote("www/a.jpg")) == ReadFile(files[0])) << "the file in hand arrives whole";
  EXPECT_NE(r.Out.find("sent " + files[0]), std::string::npos) << r.Out;
  EXPECT_FALSE(FileExists(Remote("www/b.jpg")));
  EXPECT_FALSE(FileExists(Remote("www/c.jpg")));
  // No partial file of any name may be left behind.
  for (const auto& e : fs::directory_iterator(Remote("www")))
    EXPECT_FALSE(e.path().filename().string().ends_with(".part")) << e.path();
  EXPECT_EQ(r.Err.find("Upload Completed!"), std::string::npos) << r.Err;
}

TEST_F(CliPublish, UploadExitsOneWhenAFileIsRefusedOrTheFolderIsMissing) {
  StartServer();
  AddProfile();
  // The profile's www folder is missing and there is no --mkdir, so the run fails.
  RunResult missing = Run({"upload", Folder()});
  EXPECT_EQ(missing.ExitCode, 1);
  EXPECT_NE(missing.Err.find("cannot open the remote folder \"www\""), std::string::npos) << missing.Err;
  EXPECT_FALSE(FileExists(Remote("index.html"))) << "nothing goes to the login folder instead";
  fs::create_directories(Remote("www"));
  std::string bad = Local("refuse.txt", "no");
  // The files after the refused one are still tried; photo1.jpg arrives in spite of the earlier
  // refusal.
  RunResult r = Run({"upload", dir / "web/index.html", bad, dir / "web/photo1.jpg", dir / "nothere.jpg"});
  EXPECT_EQ(r.ExitCode, 1);
  // The server answers 553 for this name, and the message keeps the local path in front.
  EXPECT_NE(r.Err.find(bad + ": 553 File name not allowed."), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find("nothere.jpg: no such file"), std::string::npos);
  // Three existing files and one refused gives "1 of 3"; the missing local file is reported apart
  // and not counted.
  EXPECT_NE(r.Err.find("Upload finished: 1 of 3 files failed"), std::string::npos);
  EXPECT_TRUE(FileExists(Remote("www/photo1.jpg")));
}

TEST_F(CliPublish, MkdirPassesFoldersThatExistAndNamesTheOneRefused) {
  // "homed" logs in to /home/homed and may write only there: creating /home
  // or /home/homed is refused although they exist, as on a server that does
  // not lock users into their home.
  StartServer({"--home-user"});
  // mk4 exists beforehand, so the writer case has to pass an existing folder and create only sub2.
  fs::create_directories(Remote("mk4"));
  WriteFile(dir / "pw", "secret\n");
  for (const char* user : {"writer", "homed"})
    ASSERT_EQ(Run({"profile", "add", user, "--host", "127.0.0.1", "--port", std::to_string(server->Port()), "--user",
                   user, "--password-file", dir / "pw", "--timeout", "20"})
                  .ExitCode,
              0);
  // The content carries CR and LF bytes, so the byte comparison also shows that nothing was
  // converted.
  std::string file = Local("p.webp", std::string("RIFF\r\n\n", 7));
  struct {
    const char* profile;
    const char* remote;
    const char* landed;  // under the server's root; nullptr: refused
    // The text expected after "cannot open the remote folder \"<remote>\": ".
    const char* error;
  } cases[] = {
      {"writer", "mk4/sub2", "mk4/sub2", nullptr},
      {"homed", "up1", "home/homed/up1", nullptr},
      {"homed", "/home/homed/deep/er", "home/homed/deep/er", nullptr},
      {"homed", "/forbidden/x", nullptr, "Cannot create the folder \"/forbidden\": 550 Not enough privileges."},
      {"homed", "/home/other", nullptr, "Cannot create the folder \"/home/other\": 550 Not enough privileges."},
  };
  // "up1" is relative and lands under homed's login folder. The deep path creates two levels. For
  // "/forbidden/x" the error names "/forbidden", the first folder that was refused.
  for (const auto& c : cases) {
    RunResult r = Run({"upload", "--profile", c.profile, "--remote", c.remote, "--mkdir", file});
    if (c.landed) {
      EXPECT_EQ(r.ExitCode, 0) << c.remote << ": " << r.Err;
      EXPECT_EQ(ReadFile(Remote(std::string(c.landed) + "/p.webp")), ReadFile(file)) << c.remote;
    } else {
      EXPECT_EQ(r.ExitCode, 1) << c.remote;
      EXPECT_NE(r.Err.find(std::string("cannot open the remote folder \"") + c.remote + "\": " + c.error),
                std::string::npos)
          << r.Err;
    }
  }
  // A refused creation leaves no folder behind.
  EXPECT_FALSE(fs::exists(Remote("forbidden")));
}

TEST_F(CliPublish, UploadThroughSocks5WithAndWithoutCredentials) {
  PICTARO_SKIP_WITHOUT_TOOL("/usr/bin/microsocks");
  StartServer();
  // The first pass adds the firewall "socks" without credentials. The second edits it to give the
  // new proxy's port, a user and a password, and reuses the profile.
  for (bool withUser : {false, true}) {
    SocksTestProxy proxy(dir.Path(), withUser ? "proxyuser" : "", withUser ? "proxypass" : "");
    ASSERT_TRUE(proxy.Started()) << ReadFile(dir / "microsocks.err");
    std::vector<std::string> args = {"firewall", withUser ? "edit" : "add", "socks", "--type", "socks5", "--server",
                                     "127.0.0.1", "--port", std::to_string(proxy.Port())};
    std::string input;
    if (withUser) {
      args.insert(args.end(), {"--user", "proxyuser", "--password-stdin"});
      input = "proxypass\n";
    }
    ASSERT_EQ(Run(args, input).ExitCode, 0);
    // The profile is added only once; a second add of "site" would be refused as a duplicate.
    if (!withUser) AddProfile("socks");
    // Removing www makes --mkdir create it again, so ExpectPublished checks this pass's copies.
    fs::remove_all(Remote("www"));
    RunResult r = Run({"upload", "--remote", "www", "--mkdir", Folder()});
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    ExpectPublished("www");
    // The FTP server saw the proxy's address, not ours.
    EXPECT_EQ(server->Logins().back(), std::string("writer ") + SocksTestProxy::kOutgoingAddress);
    // Like profiles, a firewall shows no stored password.
    EXPECT_EQ(Run({"firewall", "show", "socks"}).Out.find("proxypass"), std::string::npos);
    if (!withUser) continue;
    // Wrong proxy credentials: the connection fails, nothing is sent.
    ASSERT_EQ(Run({"firewall", "edit", "socks", "--password-stdin"}, "wrong\n").ExitCode, 0);
    // The login count before the run shows that a failed proxy login never reaches the FTP server.
    std::size_t logins = server->Logins().size();
    RunResult refused = Run({"upload", Folder()});
    EXPECT_EQ(refused.ExitCode, 1);
    EXPECT_NE(refused.Err.find("cannot connect"), std::string::npos) << refused.Err;
    EXPECT_EQ(server->Logins().size(), logins);
    // The wrong password must not be echoed in the error.
    EXPECT_EQ(refused.Err.find("wrong"), std::string::npos);
  }
}

TEST_F(CliPublish, UploadThroughAnHttpProxy) {
  PICTARO_SKIP_WITHOUT_TOOL(HttpTestProxy::kBinary);
  StartServer();
  HttpTestProxy proxy(dir.Path());
  ASSERT_TRUE(proxy.Started()) << ReadFile(dir / "tinyproxy.err");
  // The host and port are given together in --server, with no --port.
  ASSERT_EQ(Run({"firewall", "add", "web proxy", "--type", "proxy", "--server",
                 "127.0.0.1:" + std::to_string(proxy.Port())})
                .ExitCode,
            0);
  // "Web Proxy" finds the firewall added as "web proxy", so firewall names are matched ignoring
  // case.
  AddProfile("Web Proxy");
  RunResult r = Run({"upload", "--remote", "www", "--mkdir", Folder()});
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  ExpectPublished("www");
  EXPECT_EQ(server->Logins().back(), std::string("writer ") + HttpTestProxy::kOutgoingAddress);
  // The proxy was asked for a tunnel to the FTP server's own port.
  EXPECT_NE(proxy.Log().find("CONNECT 127.0.0.1:" + std::to_string(server->Port())), std::string::npos);
}

TEST_F(CliPublish, MissingFirewallDefinitionStopsTheUploadWithAMessage) {
  StartServer();
  // Port 1 is never contacted: the definition is gone before the upload.
  ASSERT_EQ(Run({"firewall", "add", "gate", "--type", "socks5", "--server", "127.0.0.1", "--port", "1"}).ExitCode, 0);
  AddProfile("gate");
  ASSERT_EQ(Run({"firewall", "remove", "gate", "--yes"}).ExitCode, 0);
  RunResult r = Run({"upload", Folder()});
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_NE(r.Err.find("uses the firewall \"gate\", which does not exist"), std::string::npos) << r.Err;
  // The run stops before connecting, so the server saw no login.
  EXPECT_TRUE(server->Logins().empty());
}

}  // namespace
}  // namespace pictaro::test
