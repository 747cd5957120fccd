#pragma once
// The XMP toolkit inside Exiv2 keeps global state (its namespace registry):
// every use of Exiv2 holds this lock and starts the toolkit first.
#include <mutex>

namespace pictaro {

std::mutex& ExivLock();
// Starts the toolkit once, with Exiv2's own messages muted.
void StartExiv();

}  // namespace pictaro
