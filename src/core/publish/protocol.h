#pragma once
// The transfer protocols of a server profile: plain FTP, FTP over TLS
// (explicit, after AUTH TLS on the usual port, or implicit, TLS from the
// first byte) and SFTP (the file transfer of SSH). The numbers are the
// stored values of the profile's `Protocol` field.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pictaro {

enum class TFtpProtocol : int { Ftp = 0, FtpsExplicit = 1, FtpsImplicit = 2, Sftp = 3 };

// True for one of the list's values: a profile file may hold any number.
bool IsKnownProtocol(TFtpProtocol protocol);
// FTPS, explicit or implicit: a TLS certificate identifies the server.
bool IsTlsProtocol(TFtpProtocol protocol);
// The word of the command line: "ftp", "ftps", "ftps-implicit", "sftp"; an
// unknown number as it is.
std::string ProtocolName(TFtpProtocol protocol);
// The protocol of a command-line word (letter case ignored) or of its stored
// number; nothing for anything else.
std::optional<TFtpProtocol> ParseProtocolName(std::string_view text);
// The text of a protocol in the profile editor's drop-down.
std::string ProtocolCaption(TFtpProtocol protocol);
// The drop-down's entries, in the order of their numbers.
std::vector<std::string> ProtocolCaptions();
// 21 for FTP and explicit FTPS, 990 for implicit FTPS, 22 for SFTP.
int DefaultPort(TFtpProtocol protocol);
// The port text after the user picked `newProtocol` instead of
// `oldProtocol`: a port left at the old protocol's default (or empty) moves
// to the new default; a port the user chose stays.
std::string PortAfterProtocolChange(TFtpProtocol oldProtocol, TFtpProtocol newProtocol, const std::string& port);

}  // namespace pictaro
