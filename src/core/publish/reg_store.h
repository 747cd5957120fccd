#pragma once
// The access layer of the FTP record store: one object per operation. It
// reads the store key's INI file when created; writes change the copy in
// memory and are noted, and Flush applies the noted changes to the file as
// it is then, under the settings lock, and replaces it atomically (mode
// 0600): a record is written whole or not at all, and records another
// process wrote meanwhile stay. A record is a section named by the record's
// encoded name; the empty section name addresses the store key's own values,
// the keys before the first section. Record names match ignoring ASCII case.
#include <functional>
#include <string>
#include <vector>

#include "core/settings/ini_file.h"

namespace pictaro {

class TRegStore {
 public:
  // Opens the store key's file (a missing file is an empty store).
  explicit TRegStore(const std::string& storeKey);

  std::string ReadText(const std::string& section, const std::string& name, const std::string& def) const;
  // The default also when the stored text is not a decimal integer.
  int ReadNumber(const std::string& section, const std::string& name, int def) const;
  // True when the record (or, for the empty name, the value) exists.
  bool HasValue(const std::string& section, const std::string& name) const;
  void WriteText(const std::string& section, const std::string& name, const std::string& text);
  void WriteNumber(const std::string& section, const std::string& name, int value);
  // Record names in file order.
  void ListSections(std::vector<std::string>& list) const;
  bool SectionExists(const std::string& section) const;
  // Removes a record with all its values; the empty name erases nothing.
  void EraseSection(const std::string& section);

  // Writes the changes, if any. Throws FileError naming the file and the
  // reason; the file on disk is then as it was before.
  void Flush();

  const std::string& FilePath() const { return path_; }

 private:
  // Applies to the copy in memory and notes it for Flush.
  void Change(std::function<void(IniFile&)> change);

  std::string path_;
  IniFile ini_;
  std::vector<std::function<void(IniFile&)>> changes_;
};

}  // namespace pictaro
