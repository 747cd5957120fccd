#pragma once
// Starting documents with the desktop's opener, and the messages for when
// that fails. Results follow the classic shell convention: above 32 means
// success, 32 or less is a failure code with a fixed reason text.
#include <string>

namespace pictaro {

class Prompter;

inline constexpr int kShellOk = 42;
inline constexpr int kShellFileNotFound = 2;
inline constexpr int kShellAccessDenied = 5;
inline constexpr int kShellNoAssociation = 31;

// The platform side: opens a file with its default application.
class DocumentOpener {
 public:
  virtual ~DocumentOpener() = default;
  virtual int Open(const std::string& file, const std::string& parameters, const std::string& folder) = 0;
};

// Opens through `xdg-open`, started directly (never through a shell) and
// detached so that it neither blocks nor leaves a zombie.
class XdgOpener final : public DocumentOpener {
 public:
  int Open(const std::string& file, const std::string& parameters, const std::string& folder) override;
};

extern const char* const kPathTooLongMessage;

// Refuses a path longer than the platform allows with the "too long" message
// (result 2); otherwise opens it and returns the opener's result.
int ShellOpen(const std::string& file, const std::string& parameters, const std::string& folder,
              DocumentOpener& opener, Prompter& prompter);
// The reason text of a failure result.
std::string ShellErrorReason(int result);
// For a result of 32 or less: the "Error" message box with the reason.
void ShowShellError(int result, Prompter& prompter);
void OpenDocument(const std::string& file, DocumentOpener& opener, Prompter& prompter);

}  // namespace pictaro
