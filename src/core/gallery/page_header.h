#pragma once
// The top shared by gallery pages and link pages: head with title and the
// link styles, body colours, heading, comment, and the opening font tag.
#include <string>

#include "core/settings/gallery_settings.h"

namespace pictaro {

// The header lines, each ended by "\n". Title, heading and comment go in as
// typed (they may hold HTML; their own line breaks stay line breaks); the
// font name has its double quotes escaped.
std::string BuildPageHeader(const GallerySettings& s);

// Whether the table alignment is "Center" (the pages then centre their paragraphs).
inline bool Centred(const GallerySettings& s) { return s.Align == TGalleryAlign::Center; }

}  // namespace pictaro
