/*
 * Builds the table of libheif entry points on the first call to HeifLibrary. It opens the shared
 * library named by PICTARO_LIBHEIF_SONAME and looks up each function the codec calls by its
 * exported name. Defining PICTARO_HEIF_LIBRARY_LOADER before the include keeps the header's
 * renaming macros out of this file. Without it, each t.heif_... below would expand into a call of
 * HeifLibrary itself, inside the initializer of the very table that call returns.
 */
#define PICTARO_HEIF_LIBRARY_LOADER
#include "imaging/formats/heif_library.h"

#include "imaging/formats/library_loader.h"

namespace pictaro {

// The table is a function-local static set by a lambda, which C++ initializes exactly once, even
// when threads race to the first call. A failed load is kept as well, so later calls never try to
// open the library again.
const THeifLibrary& HeifLibrary() {
  static const THeifLibrary library = [] {
    THeifLibrary t;
    TLibraryLoader loader(PICTARO_LIBHEIF_SONAME);
    // When the library cannot be opened, no symbol is looked up and every member keeps the null it
    // was given in the struct.
    if (!loader.Opened()) return loader.Result(t);
    // Each Find gets the member to fill and the symbol's exported name. The member's type, taken
    // from libheif's own declaration, fixes the signature the pointer is called with.
    loader.Find(t.heif_context_add_exif_metadata, "heif_context_add_exif_metadata");
    loader.Find(t.heif_context_alloc, "heif_context_alloc");
    loader.Find(t.heif_context_encode_image, "heif_context_encode_image");
    loader.Find(t.heif_context_free, "heif_context_free");
    loader.Find(t.heif_context_get_encoder_for_format, "heif_context_get_encoder_for_format");
    loader.Find(t.heif_context_get_primary_image_handle, "heif_context_get_primary_image_handle");
    loader.Find(t.heif_context_read_from_memory_without_copy, "heif_context_read_from_memory_without_copy");
    loader.Find(t.heif_context_set_max_decoding_threads, "heif_context_set_max_decoding_threads");
    loader.Find(t.heif_context_write, "heif_context_write");
    loader.Find(t.heif_decode_image, "heif_decode_image");
    loader.Find(t.heif_encoder_release, "heif_encoder_release");
    loader.Find(t.heif_encoder_set_lossless, "heif_encoder_set_lossless");
    loader.Find(t.heif_encoder_set_lossy_quality, "heif_encoder_set_lossy_quality");
    loader.Find(t.heif_encoder_set_parameter_integer, "heif_encoder_set_parameter_integer");
    loader.Find(t.heif_encoder_set_parameter_string, "heif_encoder_set_parameter_string");
    loader.Find(t.heif_encoding_options_alloc, "heif_encoding_options_alloc");
    loader.Find(t.heif_encoding_options_free, "heif_encoding_options_free");
    loader.Find(t.heif_have_encoder_for_format, "heif_have_encoder_for_format");
    loader.Find(t.heif_image_add_plane, "heif_image_add_plane");
    loader.Find(t.heif_image_create, "heif_image_create");
    loader.Find(t.heif_image_get_bits_per_pixel_range, "heif_image_get_bits_per_pixel_range");
    loader.Find(t.heif_image_get_height, "heif_image_get_height");
    loader.Find(t.heif_image_get_plane, "heif_image_get_plane");
    loader.Find(t.heif_image_get_plane_readonly, "heif_image_get_plane_readonly");
    loader.Find(t.heif_image_get_width, "heif_image_get_width");
    loader.Find(t.heif_image_handle_get_color_profile_type, "heif_image_handle_get_color_profile_type");
    loader.Find(t.heif_image_handle_get_height, "heif_image_handle_get_height");
    loader.Find(t.heif_image_handle_get_luma_bits_per_pixel, "heif_image_handle_get_luma_bits_per_pixel");
    loader.Find(t.heif_image_handle_get_metadata, "heif_image_handle_get_metadata");
    loader.Find(t.heif_image_handle_get_metadata_content_type, "heif_image_handle_get_metadata_content_type");
    loader.Find(t.heif_image_handle_get_metadata_size, "heif_image_handle_get_metadata_size");
    loader.Find(t.heif_image_handle_get_metadata_type, "heif_image_handle_get_metadata_type");
    loader.Find(t.heif_image_handle_get_number_of_metadata_blocks, "heif_image_handle_get_number_of_metadata_blocks");
    loader.Find(t.heif_image_handle_get_raw_color_profile, "heif_image_handle_get_raw_color_profile");
    loader.Find(t.heif_image_handle_get_raw_color_profile_size, "heif_image_handle_get_raw_color_profile_size");
    loader.Find(t.heif_image_handle_get_width, "heif_image_handle_get_width");
    loader.Find(t.heif_image_handle_has_alpha_channel, "heif_image_handle_has_alpha_channel");
    loader.Find(t.heif_image_handle_release, "heif_image_handle_release");
    loader.Find(t.heif_image_release, "heif_image_release");
    loader.Find(t.heif_image_set_raw_color_profile, "heif_image_set_raw_color_profile");
    loader.Find(t.heif_init, "heif_init");
    loader.Find(t.heif_nclx_color_profile_alloc, "heif_nclx_color_profile_alloc");
    loader.Find(t.heif_nclx_color_profile_free, "heif_nclx_color_profile_free");
    loader.Find(t.heif_context_add_XMP_metadata, "heif_context_add_XMP_metadata");
    loader.Find(t.heif_image_handle_get_list_of_metadata_block_IDs, "heif_image_handle_get_list_of_metadata_block_IDs");
    // The table the caller gets, Error included, is whatever loader.Result makes of the filled
    // one, and it stays fixed for the rest of the process.
    return loader.Result(t);
  }();
  // Every call after the first returns the same table without touching the loader again.
  return library;
}

}  // namespace pictaro
