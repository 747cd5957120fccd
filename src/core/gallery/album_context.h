#pragma once
// Where one album of a gallery made from nested folders stands: the albums
// above it (for the breadcrumb) and the albums in it (shown with a cover
// picture and their picture count before its own pictures).
#include <string>
#include <vector>

namespace pictaro {

struct TAlbumLink {
  std::string Name;  // shown as typed (escaped when written)
  std::string Href;  // relative, already URL-encoded ("../index.html")
};

struct TSubAlbum {
  std::string Name;         // the folder name, as it is on disk
  std::string Cover;        // the cover thumbnail, relative to the album's folder ("a/b/tn_x.jpg", not encoded)
  std::string Cover2x;      // its 2x picture
  int CoverWidth = 0;
  int CoverHeight = 0;
  int Pictures = 0;         // in the album and every album inside it
};

struct TAlbumContext {
  std::string Name;               // empty for the top of the gallery
  std::vector<TAlbumLink> Trail;  // from the top down to the album above this one
  std::vector<TSubAlbum> Children;
};

}  // namespace pictaro
