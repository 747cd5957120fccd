#include "gui/instance_channel.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "gui/qt_text.h"

namespace pictaro::gui {
namespace {

// A hand-over is one header line "PICTARO-OPEN <count>" and <count> paths,
// each ended by a NUL byte (the one byte no path holds); the window answers
// "OK" once it has them.
constexpr char kHeader[] = "PICTARO-OPEN ";
constexpr char kReply[] = "OK\n";
// What one hand-over may hold: far beyond any file manager's selection,
// small enough that a stray client cannot make the window hoard memory.
constexpr qsizetype kMaxMessage = 64 * 1024 * 1024;
constexpr long long kMaxPaths = 1000000;
constexpr int kProbeTimeoutMs = 1000;

// Whether a window answers at the socket.
bool Answers(const QString& socketPath) {
  QLocalSocket probe;
  probe.connectToServer(socketPath);
  const bool answered = probe.waitForConnected(kProbeTimeoutMs);
  probe.abort();
  return answered;
}

// Only a socket of our own is ever removed: never another user's file.
bool IsOwnSocket(const QString& socketPath) {
  struct stat st {};
  return ::lstat(SPath(socketPath).c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == ::geteuid();
}

std::string Absolute(const std::string& path) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(path, ec);
  return ec ? path : p.lexically_normal().string();
}

}  // namespace

QString InstanceSocketPath() {
  const QString name = QStringLiteral("kestrelle-pictaro-%1.socket").arg(::geteuid());
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty() && QFileInfo(runtime).isDir()) return runtime + QLatin1Char('/') + name;
  return QDir::tempPath() + QLatin1Char('/') + name;
}

bool HandOverFiles(const QString& socketPath, const std::vector<std::string>& paths, int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  QLocalSocket socket;
  socket.connectToServer(socketPath);
  if (!socket.waitForConnected(timeoutMs)) return false;
  QByteArray message = kHeader + QByteArray::number(static_cast<qulonglong>(paths.size())) + '\n';
  for (const std::string& p : paths) message += QByteArray::fromStdString(Absolute(p)) + '\0';
  if (message.size() > kMaxMessage) return false;
  socket.write(message);
  while (socket.bytesToWrite() > 0)
    if (!socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime()))) return false;
  while (!socket.canReadLine())
    if (!socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) break;
  return socket.canReadLine() && socket.readLine() == kReply;
}

TInstanceServer::TInstanceServer(QObject* parent) : QObject(parent), server_(new QLocalServer(this)) {
  connect(server_, &QLocalServer::newConnection, this, &TInstanceServer::Accept);
}

TInstanceServer::~TInstanceServer() { Stop(); }

void TInstanceServer::Stop() {
  OnFiles = nullptr;
  server_->close();  // removes the socket file
}

TInstanceServer::TListen TInstanceServer::Listen(const QString& socketPath) {
  if (!server_->listen(socketPath)) {
    if (server_->serverError() != QAbstractSocket::AddressInUseError) return TListen::Failed;
    if (Answers(socketPath)) return TListen::OtherInstance;
    // Left behind by a window that ended without closing it.
    if (!IsOwnSocket(socketPath) || !QLocalServer::removeServer(socketPath) || !server_->listen(socketPath))
      return TListen::Failed;
  }
  // Only this user may hand over files, whatever the folder allows.
  ::chmod(SPath(socketPath).c_str(), S_IRUSR | S_IWUSR);
  return TListen::Listening;
}

void TInstanceServer::Accept() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer] {
      *buffer += socket->readAll();
      ReadMessage(socket, *buffer);
    });
  }
}

void TInstanceServer::ReadMessage(QLocalSocket* socket, QByteArray& buffer) {
  const qsizetype lineEnd = buffer.indexOf('\n');
  constexpr qsizetype kHeaderSize = sizeof kHeader - 1;
  if (lineEnd < 0) {
    if (buffer.size() > 64) socket->abort();  // no header line: not one of ours
    return;
  }
  bool countOk = false;
  const long long count = buffer.mid(kHeaderSize, lineEnd - kHeaderSize).toLongLong(&countOk);
  if (!buffer.startsWith(kHeader) || !countOk || count < 0 || count > kMaxPaths || buffer.size() > kMaxMessage) {
    socket->abort();
    return;
  }
  if (buffer.count('\0') < count) return;  // more to come
  std::vector<std::string> paths;
  qsizetype start = lineEnd + 1;
  for (long long i = 0; i < count; ++i) {
    const qsizetype end = buffer.indexOf('\0', start);
    if (end < 0) break;
    if (end > start) paths.push_back(buffer.mid(start, end - start).toStdString());
    start = end + 1;
  }
  buffer.clear();
  socket->write(kReply);
  socket->flush();
  socket->disconnectFromServer();
  if (OnFiles) OnFiles(paths);
}

}  // namespace pictaro::gui
