#pragma once
// Conversions between core's std::string (UTF-8 text, native file names)
// and Qt's QString.
#include <QFile>
#include <QString>
#include <string>

namespace pictaro::gui {

inline QString Q(const std::string& s) { return QString::fromStdString(s); }
inline std::string S(const QString& s) { return s.toStdString(); }
// File names go through the locale's encoding, as the file system sees them.
inline QString QPath(const std::string& p) { return QFile::decodeName(QByteArray::fromStdString(p)); }
inline std::string SPath(const QString& p) { return QFile::encodeName(p).toStdString(); }
// Core texts break lines with CR LF; Qt's text widgets want LF.
inline QString QLines(const std::string& s) { return Q(s).replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }

}  // namespace pictaro::gui
