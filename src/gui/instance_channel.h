#pragma once
// One window per user for files handed over by the file manager: the first
// window listens on a local socket of the user's own; a later start with
// files sends them there and ends instead of opening a second window.
#include <QObject>
#include <QString>
#include <functional>
#include <string>
#include <vector>

class QByteArray;
class QLocalServer;
class QLocalSocket;

namespace pictaro::gui {

// The socket's path, with the user id in its name: in $XDG_RUNTIME_DIR
// (private to the user) when that is a folder, else in the temporary folder.
QString InstanceSocketPath();

// Sends the paths (made absolute against the current folder) to the window
// listening at `socketPath`. True once that window has taken them; false
// when no window answers within `timeoutMs`.
bool HandOverFiles(const QString& socketPath, const std::vector<std::string>& paths, int timeoutMs = 5000);

class TInstanceServer final : public QObject {
  Q_OBJECT

 public:
  enum class TListen {
    Listening,      // this window receives the files of later starts
    OtherInstance,  // another window answers at the socket
    Failed,         // no socket (path too long, a file of another user there)
  };

  explicit TInstanceServer(QObject* parent = nullptr);
  ~TInstanceServer() override;

  // Listens at `socketPath`. A socket left behind by a window that ended
  // without closing it (a crash) is removed first; a socket another window
  // answers at is left alone.
  TListen Listen(const QString& socketPath);
  // Stops taking files and removes the socket (the window is closing: a
  // later start then opens a window of its own instead of losing its files).
  void Stop();

  // Called on the UI thread with the paths of each hand-over, in order.
  std::function<void(const std::vector<std::string>&)> OnFiles;

 private:
  void Accept();
  void ReadMessage(QLocalSocket* socket, QByteArray& buffer);

  QLocalServer* server_;
};

}  // namespace pictaro::gui
