#pragma once
// Pictures of the publishing windows for the documentation.
#include <QString>
#include <string>
#include <vector>

namespace pictaro {
class Prompter;
}

// Draws the publishing window, the server profile and firewall editors and
// the remote server window (connected to a local test FTP server serving a
// folder in `scratch`). False when a picture could not be made.
bool SavePublishingWindows(const QString& out, const QString& scratch, const std::vector<std::string>& files,
                           pictaro::Prompter& prompter);
