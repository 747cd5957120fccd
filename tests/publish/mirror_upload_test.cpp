// Uploads that mirror a folder tree (pictaro upload --recurse) and leave
// out what the server holds unchanged (--skip-unchanged), against real
// servers: pyftpdlib (with and without MLSD and MFMT) and sshd; and the
// rules under them: where a file goes, and when a remote copy counts as
// unchanged.
#include <chrono>
#include <map>
#include <random>
#include <set>
#include <thread>

#include <sys/stat.h>

#include "core/publish/ftp_listing.h"
#include "core/publish/remote_tree.h"
#include "secure_fixture.h"
#include "support/image_fixtures.h"

namespace pictaro::test {
namespace {

namespace fs = std::filesystem;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(RemoteSubfolder, KeepsTheTreeAndNeverLeadsOutOfTheTarget) {
  struct Case {
    std::string file;
    std::vector<std::string> roots;
    std::optional<std::string> folder;
  };
  const Case cases[] = {
      {"/w/site/index.html", {"/w/site"}, ""},
      {"/w/site/a/b/p.jpg", {"/w/site"}, "a/b"},
      {"/w/site/a/b/p.jpg", {"/w/site/"}, "a/b"},
      {"w/site/album one/Grüße.jpg", {"w/site"}, "album one"},
      {"/w/site/a/../b/p.jpg", {"/w/site"}, "b"},
      // Leads out of the root: not below it, so into the target itself.
      {"/w/site/../other/p.jpg", {"/w/site"}, ""},
      {"/elsewhere/p.jpg", {"/w/site"}, ""},
      {"/w/sitemap/p.jpg", {"/w/site"}, ""},
      // The first root the file lies in counts.
      {"/w/site/a/p.jpg", {"/x", "/w/site", "/w"}, "a"},
      {"/w/site/a/p.jpg", {}, ""},
      // Names a server would take for a separator or a command end.
      {"/w/site/a\\..\\b/p.jpg", {"/w/site"}, std::nullopt},
      {"/w/site/a\nb/p.jpg", {"/w/site"}, std::nullopt},
  };
  for (const auto& c : cases) {
    std::string error;
    auto folder = RemoteSubfolder(c.file, c.roots, &error);
    EXPECT_EQ(folder, c.folder) << c.file;
    EXPECT_EQ(error.empty(), c.folder.has_value()) << c.file << ": " << error;
  }
}

TEST(UnchangedOnServer, SizeAndTimeDecide) {
  TLocalFacts local{1000, 5000, {}};
  struct Case {
    TRemoteStat remote;
    bool setsTimes;
    bool unchanged;
  };
  const Case cases[] = {
      {{1000, 5000}, true, true},    // the time the upload set
      {{1000, 5001}, true, false},   // a server that sets times keeps ours: another time is another file
      {{1000, 4999}, true, false},
      {{999, 5000}, true, false},
      {{1000, -1}, true, false},     // unknown time: sent
      {{-1, 5000}, true, false},     // unknown size: sent
      {{1000, 5000}, false, true},   // no time setting: not older than the local file
      {{1000, 9000}, false, true},
      {{1000, 4999}, false, false},  // the local file changed after the upload
      {{1001, 9000}, false, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(UnchangedOnServer(local, c.remote, c.setsTimes), c.unchanged)
        << c.remote.Size << " " << c.remote.ModifiedTime << " " << c.setsTimes;
  // A text file sent in ASCII mode may be stored with other line ends.
  TLocalFacts text{10, 5000, {8, 12}};
  EXPECT_TRUE(UnchangedOnServer(text, {8, 5000}, true));
  EXPECT_TRUE(UnchangedOnServer(text, {12, 5000}, true));
  EXPECT_FALSE(UnchangedOnServer(text, {9, 5000}, true));
}

TEST(LocalFacts, CountsTheSizesATextFileMayHaveOnAServer) {
  TempDir dir;
  WriteFile(dir / "a.html", "one\r\ntwo\nthree\r\n");  // 16 bytes, 2 CR LF, 1 bare LF
  auto text = LocalFacts(dir / "a.html", true);
  ASSERT_TRUE(text);
  EXPECT_EQ(text->Size, 16);
  EXPECT_EQ(text->OtherSizes, (std::vector<std::int64_t>{14, 17}));
  EXPECT_TRUE(LocalFacts(dir / "a.html", false)->OtherSizes.empty());
  EXPECT_FALSE(LocalFacts(dir / "missing", false));
}

TEST(FtpTimeValue, ReadsMlsdAndMdtmTimes) {
  EXPECT_EQ(ParseFtpTimeValue("19700101000000"), 0);
  EXPECT_EQ(ParseFtpTimeValue("20261213091655"), 1797153415);
  EXPECT_EQ(ParseFtpTimeValue("20000229235959.123"), 951868799);
  for (const char* bad : {"", "2026121309165", "202612130916555", "20261313091655", "2026121309165x", "1969123123595",
                          "20261213091655.", "20261213091655.1234567890", "-0261213091655"})
    EXPECT_EQ(ParseFtpTimeValue(bad), -1) << bad;
  auto items = ParseMlsdListing("type=file;size=3;modify=20261213091655; a b.jpg\r\ntype=dir;modify=bad; sub\r\n");
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].Name, "a b.jpg");
  EXPECT_EQ(items[0].ModifiedTime, 1797153415);
  EXPECT_EQ(items[1].ModifiedTime, -1);
}

// The servers the tree goes to.
enum Server { kFtp, kFtpPlain, kSftp };

struct MirrorUpload : SftpFixture, ::testing::WithParamInterface<Server> {
  void SetUp() override {}

  RunResult Run(std::vector<std::string> args) {
    args.insert(args.begin(), PictaroBinary());
    return RunProgram(args, "", {"PICTARO_CONFIG_DIR=" + dir.Path(), "PICTARO_KEYRING=0"});
  }

  // Starts the server and stores the profile "site" for it (folder www).
  // Returns the server's folder that www is in.
  std::string StartAndAddProfile() {
    std::vector<std::string> add = {"profile", "add", "site", "--host", "127.0.0.1", "--dir", "www", "--timeout", "30",
                                    "--password-file", dir / "pw"};
    std::string root;
    if (GetParam() == kSftp) {
      SetUpSftp();
      if (IsSkipped() || HasFatalFailure()) return {};
      WriteFile(dir / "pw", std::string(kPassphrase) + "\n");
      add.insert(add.end(), {"--protocol", "sftp", "--port", std::to_string(sftp->Port()), "--user",
                             SftpTestServer::User(), "--key-file", userKey, "--trust-fingerprint",
                             SshKeygenFingerprint(hostKey + ".pub")});
      root = sftp->Root();
    } else {
      if (GetParam() == kFtpPlain) StartServer({"--no-mlsd", "--no-mfmt"});
      else StartServer();
      if (IsSkipped() || HasFatalFailure()) return {};
      WriteFile(dir / "pw", "secret\n");
      add.insert(add.end(), {"--port", std::to_string(server->Port()), "--user", "writer"});
      root = server->Root();
    }
    RunResult added = Run(add);
    EXPECT_EQ(added.ExitCode, 0) << added.Err;
    return root;
  }

  // A tree of two nested folders with random bytes; names with spaces and
  // UTF-8. The times lie in the past, as those of files made a while ago.
  std::vector<std::string> MakeTree(const std::string& top) {
    const std::vector<std::string> names = {"index.html", "style.css", "top.bin", "album one/cover photo.jpg",
                                            "album one/Grüße.png", "album one/deep/naïve café.webp",
                                            "album one/deep/data", "zweites Album/bild 1.jpg"};
    std::mt19937 random(17);
    for (std::size_t i = 0; i < names.size(); ++i) {
      fs::path p = fs::path(top) / names[i];
      fs::create_directories(p.parent_path());
      std::string bytes(200 + 977 * i, '\0');
      for (auto& b : bytes) b = static_cast<char>(random());
      if (p.extension() == ".html" || p.extension() == ".css") bytes = "<p>line " + std::to_string(i) + "</p>\n";
      WriteFile(p.string(), bytes);
      fs::last_write_time(p, fs::file_time_type::clock::now() - std::chrono::hours(1));
    }
    return names;
  }

  void ExpectSame(const std::string& local, const std::string& remote, const std::vector<std::string>& names) {
    for (const auto& n : names) {
      ASSERT_TRUE(fs::exists(remote + "/" + n)) << n;
      EXPECT_TRUE(ReadFile(local + "/" + n) == ReadFile(remote + "/" + n)) << n;
    }
    for (const auto& e : fs::recursive_directory_iterator(remote))
      EXPECT_FALSE(e.path().filename().string().ends_with(".part")) << e.path();
  }
};

TEST_P(MirrorUpload, ATreeArrivesWholeAndOnlyChangedFilesGoAgain) {
  std::string root = StartAndAddProfile();
  if (IsSkipped() || HasFatalFailure()) return;
  std::string top = dir / "site";
  std::vector<std::string> names = MakeTree(top);
  const std::string count = std::to_string(names.size());

  RunResult first = Run({"upload", "--recurse", "--mkdir", top});
  ASSERT_EQ(first.ExitCode, 0) << first.Err;
  EXPECT_TRUE(Contains(first.Out, count + " sent, 0 skipped (unchanged), 0 failed")) << first.Out;
  ExpectSame(top, root + "/www", names);

  RunResult again = Run({"upload", "--recurse", "--skip-unchanged", "--verbose", top});
  ASSERT_EQ(again.ExitCode, 0) << again.Err;
  EXPECT_TRUE(Contains(again.Out, "0 sent, " + count + " skipped (unchanged), 0 failed")) << again.Out << again.Err;
  EXPECT_FALSE(Contains(again.Out, "sent " + top)) << again.Out;
  // One new file, one changed without changing its size (only its time
  // tells). A server that cannot set times compares with the time of the
  // upload, to the second: the change comes a second later.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  WriteFile(top + "/album one/deep/new file.txt", "fresh\n");
  std::string changed = top + "/album one/Grüße.png";
  std::string bytes = ReadFile(changed);
  bytes[10] = static_cast<char>(bytes[10] ^ 0x55);
  WriteFile(changed, bytes);
  RunResult third = Run({"upload", "--recurse", "--skip-unchanged", top});
  ASSERT_EQ(third.ExitCode, 0) << third.Err;
  EXPECT_TRUE(Contains(third.Out, "2 sent, " + std::to_string(names.size() - 1) + " skipped (unchanged), 0 failed"))
      << third.Out;
  EXPECT_TRUE(Contains(third.Out, "sent " + changed + "\n")) << third.Out;
  EXPECT_TRUE(Contains(third.Out, "sent " + top + "/album one/deep/new file.txt\n")) << third.Out;
  names.push_back("album one/deep/new file.txt");
  ExpectSame(top, root + "/www", names);
}

// The files of a tree (relative paths) with their size and modification time.
std::map<std::string, std::pair<std::int64_t, std::int64_t>> TreeState(const std::string& top) {
  std::map<std::string, std::pair<std::int64_t, std::int64_t>> files;
  for (const auto& e : fs::recursive_directory_iterator(top)) {
    if (!e.is_regular_file()) continue;
    struct stat st {};
    ::stat(e.path().c_str(), &st);
    files[e.path().lexically_relative(top).string()] = {st.st_size,
                                                        st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec};
  }
  return files;
}

TEST_P(MirrorUpload, AGrownGalleryGoesUpWithOnlyTheNewPictureAndTheChangedPages) {
  std::string root = StartAndAddProfile();
  if (IsSkipped() || HasFatalFailure()) return;
  const std::string photos = dir / "photos", web = dir / "web";
  int seed = 0;
  auto photo = [&](const std::string& rel) {
    fs::create_directories(fs::path(photos + "/" + rel).parent_path());
    SaveImage(GradientImage(96, 64, ++seed), photos + "/" + rel);
  };
  for (const char* rel : {"a.jpg", "b.jpg", "Trip/c.jpg", "Trip/d.jpg", "Trip/Day 2/e.jpg"}) photo(rel);
  auto gallery = [&] {
    RunResult g = Run({"gallery", "--quiet", "--recurse", "--style", "modern", "--out", web, photos});
    ASSERT_EQ(g.ExitCode, 0) << g.Err;
  };
  gallery();
  if (HasFatalFailure()) return;
  auto state = TreeState(web);
  std::vector<std::string> names;
  for (const auto& [name, facts] : state)
    if (fs::path(name).filename() != ".pictaro-gallery") names.push_back(name);
  ASSERT_EQ(state.size(), names.size() + 3);  // a record per album, never sent

  RunResult first = Run({"upload", "--recurse", "--mkdir", web});
  ASSERT_EQ(first.ExitCode, 0) << first.Err;
  EXPECT_TRUE(Contains(first.Out, std::to_string(names.size()) + " sent, 0 skipped (unchanged), 0 failed")) << first.Out;
  ExpectSame(web, root + "/www", names);
  for (const auto& e : fs::recursive_directory_iterator(root + "/www"))
    EXPECT_NE(e.path().filename(), ".pictaro-gallery");

  RunResult again = Run({"upload", "--recurse", "--skip-unchanged", web});
  ASSERT_EQ(again.ExitCode, 0) << again.Err;
  EXPECT_TRUE(Contains(again.Out, "0 sent, " + std::to_string(names.size()) + " skipped (unchanged), 0 failed"))
      << again.Out;

  // One more photo in "Trip" (after d.jpg): its pictures and photo page, the
  // photo page before it (its "Next"), the album's page and the top page
  // (the album's count) change; nothing else is written.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  photo("Trip/f.jpg");
  gallery();
  if (HasFatalFailure()) return;
  const auto grown = TreeState(web);
  std::set<std::string> changed;
  for (const auto& [name, facts] : grown)
    if (fs::path(name).filename() != ".pictaro-gallery" && (!state.count(name) || state.at(name) != facts))
      changed.insert(name);
  EXPECT_EQ(changed, (std::set<std::string>{"Trip/tn_f.jpg", "Trip/tn_f@2x.jpg", "Trip/tn_f_sm.jpg",
                                            "Trip/tn_f_sm@2x.jpg", "Trip/tn_f_sm.html", "Trip/tn_d_sm.html",
                                            "Trip/index.html", "index.html"}));
  RunResult third = Run({"upload", "--recurse", "--skip-unchanged", web});
  ASSERT_EQ(third.ExitCode, 0) << third.Err;
  const std::size_t skipped = grown.size() - 3 - changed.size();
  EXPECT_TRUE(Contains(third.Out, std::to_string(changed.size()) + " sent, " + std::to_string(skipped) +
                                      " skipped (unchanged), 0 failed"))
      << third.Out;
  for (const auto& name : changed) EXPECT_TRUE(Contains(third.Out, "sent " + web + "/" + name + "\n")) << name;
  for (const auto& name : changed)
    if (!state.count(name)) names.push_back(name);
  ExpectSame(web, root + "/www", names);
}

std::string ServerName(const ::testing::TestParamInfo<Server>& param) {
  static const char* const kNames[] = {"Ftp", "FtpWithoutMlsdAndMfmt", "Sftp"};
  return kNames[param.param];
}

INSTANTIATE_TEST_SUITE_P(Servers, MirrorUpload, ::testing::Values(kFtp, kFtpPlain, kSftp), ServerName);

}  // namespace
}  // namespace pictaro::test
