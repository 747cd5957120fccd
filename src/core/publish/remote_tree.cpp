/*
 * Decides where a local file lands below the remote target and whether the server's copy may be
 * skipped. RemoteSubfolder turns the file's folder into a "/"-separated path relative to the first
 * root containing it; LocalFacts gathers size, time and, in ASCII mode, the sizes after line-end
 * conversion; UnchangedOnServer compares those facts with a remote stat.
 */
#include "core/publish/remote_tree.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sys/stat.h>

#include "core/publish/remote_path.h"

namespace pictaro {

namespace fs = std::filesystem;

std::optional<std::string> RemoteSubfolder(const std::string& file, const std::vector<std::string>& roots,
                                           std::string* error) {
  fs::path folder = fs::path(file).lexically_normal().parent_path();
  for (const auto& root : roots) {
    fs::path base = fs::path(root).lexically_normal();
    if (!base.has_filename() && base.has_relative_path()) base = base.parent_path();  // "dir/" as "dir"
    fs::path relative = folder.lexically_relative(base);
    if (relative.empty()) continue;  // on another drive of paths: not below
    auto first = relative.begin();
    if (first != relative.end() && *first == "..") continue;  // not below this root
    std::string out;
    for (const auto& part : relative) {
      std::string name = part.string();
      if (name.empty() || name == ".") continue;
      // One bad part refuses the whole file rather than skipping that part; `error` must point to
      // a writable string, since it is assigned without a check.
      if (name == ".." || name.find('\\') != std::string::npos || !IsSafeFtpArgument(name)) {
        *error = "The folder name \"" + name + "\" cannot be used on the server.";
        return std::nullopt;
      }
      out = out.empty() ? name : out + "/" + name;
    }
    // A resolved path below the target stays below it.
    std::string resolved = ResolveRemotePath("/target", out);
    if (resolved != "/target" && resolved.rfind("/target/", 0) != 0) {
      *error = "The folder \"" + out + "\" lies outside the remote folder.";
      return std::nullopt;
    }
    return out;
  }
  // A file below none of the roots goes into the target folder itself.
  return std::string();
}

std::optional<TLocalFacts> LocalFacts(const std::string& path, bool asciiMode) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  TLocalFacts facts;
  facts.Size = static_cast<std::int64_t>(info.st_size);
  facts.ModifiedTime = static_cast<std::int64_t>(info.st_mtime);
  if (!asciiMode) return facts;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return std::nullopt;
  std::int64_t crlf = 0, bareLf = 0;
  int previous = EOF;
  for (int c; (c = std::getc(f)) != EOF; previous = c)
    if (c == '\n') ++(previous == '\r' ? crlf : bareLf);
  std::fclose(f);
  // A 100-byte file with 3 CR LF and 2 bare LF ends gives 97 (all LF) and 102 (all CR LF); outside
  // ASCII mode OtherSizes stays empty.
  facts.OtherSizes = {facts.Size - crlf, facts.Size + bareLf};
  return facts;
}

bool UnchangedOnServer(const TLocalFacts& local, const TRemoteStat& remote, bool serverSetsTimes) {
  // Negative values mark an unknown size or time, as the TLocalFacts defaults of -1 do.
  if (remote.Size < 0 || local.Size < 0 || remote.ModifiedTime < 0 || local.ModifiedTime < 0) return false;
  bool sizeMatches = remote.Size == local.Size ||
                     std::find(local.OtherSizes.begin(), local.OtherSizes.end(), remote.Size) != local.OtherSizes.end();
  if (!sizeMatches) return false;
  if (serverSetsTimes) return remote.ModifiedTime == local.ModifiedTime;
  return remote.ModifiedTime >= local.ModifiedTime;
}

}  // namespace pictaro
