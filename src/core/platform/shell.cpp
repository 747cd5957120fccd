/*
 * Opens documents. ShellOpen refuses over-long paths and otherwise hands the file to a
 * DocumentOpener. XdgOpener double-forks /usr/bin/xdg-open. Results use the classic shell numbers:
 * ShowShellError turns a result of 32 or less into a warning through ShellErrorReason.
 * OpenDocument chains the two with no parameters and no working folder.
 */
#include "core/platform/shell.h"

#include <climits>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

#include "core/prompter.h"

namespace pictaro {

const char* const kPathTooLongMessage =
    "The path to the file is too long, please ensure the path is less than 255 characters.";

int XdgOpener::Open(const std::string& file, const std::string& /*parameters*/, const std::string& folder) {
  std::error_code ec;
  // A missing file gives result 2 before any process is started.
  if (!std::filesystem::exists(file, ec)) return kShellFileNotFound;
  // Only this fixed path is used; PATH is not searched.
  if (::access("/usr/bin/xdg-open", X_OK) != 0) return kShellNoAssociation;
  pid_t child = ::fork();
  // A failed fork returns 0, which maps to the "out of memory or resources" text.
  if (child < 0) return 0;
  if (child == 0) {
    // The grandchild runs the opener; the child exits at once so the opener
    // is adopted by init and never becomes our zombie.
    ::setsid();
    if (::fork() == 0) {
      // If the folder cannot be entered, the grandchild exits with 127 without running the opener.
      if (!folder.empty() && ::chdir(folder.c_str()) != 0) ::_exit(127);
      const char* argv[] = {"xdg-open", file.c_str(), nullptr};
      ::execv("/usr/bin/xdg-open", const_cast<char* const*>(argv));
      ::_exit(127);
    }
    ::_exit(0);
  }
  // Only the short-lived child is awaited, so kShellOk is returned whatever xdg-open itself goes
  // on to do.
  int status = 0;
  ::waitpid(child, &status, 0);
  return kShellOk;
}

int ShellOpen(const std::string& file, const std::string& parameters, const std::string& folder,
              DocumentOpener& opener, Prompter& prompter) {
  // Paths of PATH_MAX bytes or more are refused before the opener is called.
  if (file.size() >= PATH_MAX) {
    prompter.ShowMessage("", kPathTooLongMessage, PromptIcon::Information);
    return kShellFileNotFound;
  }
  return opener.Open(file, parameters, folder);
}

std::string ShellErrorReason(int result) {
  switch (result) {
    // Each case is a classic shell error number; any other value gets the unknown-error text.
    case 0: return "The operating system is out of memory or resources.";
    case 2: return "The specified file was not found.";
    case 3: return "The specified path was not found.";
    case 5: return "The operating system denied access to the specified file.";
    case 8: return "There was not enough memory to complete the operation.";
    case 11: return "The .EXE file is invalid (non-Win32 .EXE or error in .EXE image).";
    case 26: return "A sharing violation occurred.";
    case 27: return "The filename association is incomplete or invalid.";
    case 28: return "The DDE transaction could not be completed because the request timed out.";
    case 29: return "The DDE transaction failed.";
    case 30: return "The DDE transaction could not be completed because other DDE transactions were being processed.";
    case 31: return "There is no application associated with the given filename extension.";
    case 32: return "The specified dynamic-link library was not found.";
    default: return "An unknown error occurred when trying to load file in associated application.";
  }
}

void ShowShellError(int result, Prompter& prompter) {
  // Results above 32, such as kShellOk (42), are successes and show nothing.
  if (result > 32) return;
  prompter.ShowMessage("Error", "Unable to execute file:\n\n" + ShellErrorReason(result), PromptIcon::Warning);
}

void OpenDocument(const std::string& file, DocumentOpener& opener, Prompter& prompter) {
  // An empty folder means XdgOpener does not change directory.
  ShowShellError(ShellOpen(file, "", "", opener, prompter), prompter);
}

}  // namespace pictaro
