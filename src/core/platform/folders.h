#pragma once
// Where the program's files live on this system.
#include <string>

namespace pictaro {

// The folder of the running executable, with a trailing "/".
std::string ProgramFolder();
// The user's pictures folder (freedesktop user dirs, else ~/Pictures), else
// ~/Documents, else the home folder; without a trailing "/".
std::string UserPicturesFolder();
// The folder of the settings files, with a trailing "/":
// $PICTARO_CONFIG_DIR when set; else the program folder when a writable
// KSPictaro.ini lies there (a portable install); else
// $XDG_CONFIG_HOME/kestrelle-pictaro (~/.config/kestrelle-pictaro).
std::string SettingsFolder();
// A settings file's full path (the folder is created, mode 0700, when missing).
std::string SettingsFile(const std::string& name);
// A read-only data file shipped with the program (help, binext.txt): beside
// the executable when there, else in the installed data folder.
std::string DataFile(const std::string& relative);
// The user's home folder without a trailing "/".
std::string HomeFolder();

}  // namespace pictaro
