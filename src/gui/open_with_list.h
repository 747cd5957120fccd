#pragma once
// The programs the desktop offers for opening one file ("Open With"), from
// the freedesktop MIME associations: the programs registered for the file's
// type, the most recently used first. Free of Qt and of GLib types.
#include <string>
#include <vector>

namespace pictaro::gui {

struct TProgram {
  std::string RegisteredName;  // the desktop entry's id ("org.gnome.eog.desktop")
  std::string DisplayName;     // "Image Viewer"
  std::string CommandLine;     // the Exec template ("eog %U")
  std::string Executable;      // the program's path, or its name when not found
  std::string IconName;        // a theme icon name, or a full path to an icon file
  bool Exists = false;         // the executable was found
};

class TOpenWithList {
 public:
  // Programs whose executable cannot be found are left out.
  bool DontShowBadPrograms = true;

  // Rebuilds the list for `file`.
  void Build(const std::string& file);
  const std::vector<TProgram>& Programs() const { return programs_; }
  const std::string& FileName() const { return file_; }
  const std::string& ContentType() const { return contentType_; }
  // Remembers the program as the last one used for this type of file, so
  // that it comes first next time.
  void MarkUsed(const TProgram& program) const;

 private:
  std::string file_;
  std::string contentType_;
  std::vector<TProgram> programs_;
};

}  // namespace pictaro::gui
