#define PICTARO_HEIF_LIBRARY_LOADER
#include "imaging/formats/heif_library.h"

#include <dlfcn.h>

#include <type_traits>

namespace pictaro {

const THeifLibrary& HeifLibrary() {
  static const THeifLibrary library = [] {
    THeifLibrary t;
    void* handle = ::dlopen(PICTARO_LIBHEIF_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      const char* reason = ::dlerror();
      t.Error = reason ? reason : "cannot load " PICTARO_LIBHEIF_SONAME;
      return t;
    }
    bool complete = true;
    auto find = [&](auto& function, const char* name) {
      function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(::dlsym(handle, name));
      complete = complete && function != nullptr;
    };
    find(t.heif_context_add_exif_metadata, "heif_context_add_exif_metadata");
    find(t.heif_context_alloc, "heif_context_alloc");
    find(t.heif_context_encode_image, "heif_context_encode_image");
    find(t.heif_context_free, "heif_context_free");
    find(t.heif_context_get_encoder_for_format, "heif_context_get_encoder_for_format");
    find(t.heif_context_get_primary_image_handle, "heif_context_get_primary_image_handle");
    find(t.heif_context_read_from_memory_without_copy, "heif_context_read_from_memory_without_copy");
    find(t.heif_context_set_max_decoding_threads, "heif_context_set_max_decoding_threads");
    find(t.heif_context_write, "heif_context_write");
    find(t.heif_decode_image, "heif_decode_image");
    find(t.heif_encoder_release, "heif_encoder_release");
    find(t.heif_encoder_set_lossless, "heif_encoder_set_lossless");
    find(t.heif_encoder_set_lossy_quality, "heif_encoder_set_lossy_quality");
    find(t.heif_encoder_set_parameter_integer, "heif_encoder_set_parameter_integer");
    find(t.heif_encoder_set_parameter_string, "heif_encoder_set_parameter_string");
    find(t.heif_encoding_options_alloc, "heif_encoding_options_alloc");
    find(t.heif_encoding_options_free, "heif_encoding_options_free");
    find(t.heif_have_encoder_for_format, "heif_have_encoder_for_format");
    find(t.heif_image_add_plane, "heif_image_add_plane");
    find(t.heif_image_create, "heif_image_create");
    find(t.heif_image_get_bits_per_pixel_range, "heif_image_get_bits_per_pixel_range");
    find(t.heif_image_get_height, "heif_image_get_height");
    find(t.heif_image_get_plane, "heif_image_get_plane");
    find(t.heif_image_get_plane_readonly, "heif_image_get_plane_readonly");
    find(t.heif_image_get_width, "heif_image_get_width");
    find(t.heif_image_handle_get_color_profile_type, "heif_image_handle_get_color_profile_type");
    find(t.heif_image_handle_get_height, "heif_image_handle_get_height");
    find(t.heif_image_handle_get_luma_bits_per_pixel, "heif_image_handle_get_luma_bits_per_pixel");
    find(t.heif_image_handle_get_metadata, "heif_image_handle_get_metadata");
    find(t.heif_image_handle_get_metadata_content_type, "heif_image_handle_get_metadata_content_type");
    find(t.heif_image_handle_get_metadata_size, "heif_image_handle_get_metadata_size");
    find(t.heif_image_handle_get_metadata_type, "heif_image_handle_get_metadata_type");
    find(t.heif_image_handle_get_number_of_metadata_blocks, "heif_image_handle_get_number_of_metadata_blocks");
    find(t.heif_image_handle_get_raw_color_profile, "heif_image_handle_get_raw_color_profile");
    find(t.heif_image_handle_get_raw_color_profile_size, "heif_image_handle_get_raw_color_profile_size");
    find(t.heif_image_handle_get_width, "heif_image_handle_get_width");
    find(t.heif_image_handle_has_alpha_channel, "heif_image_handle_has_alpha_channel");
    find(t.heif_image_handle_release, "heif_image_handle_release");
    find(t.heif_image_release, "heif_image_release");
    find(t.heif_image_set_raw_color_profile, "heif_image_set_raw_color_profile");
    find(t.heif_init, "heif_init");
    find(t.heif_nclx_color_profile_alloc, "heif_nclx_color_profile_alloc");
    find(t.heif_nclx_color_profile_free, "heif_nclx_color_profile_free");
    find(t.heif_context_add_XMP_metadata, "heif_context_add_XMP_metadata");
    find(t.heif_image_handle_get_list_of_metadata_block_IDs, "heif_image_handle_get_list_of_metadata_block_IDs");
    if (!complete) {
      t = THeifLibrary{};
      t.Error = "a function is missing from " PICTARO_LIBHEIF_SONAME;
    }
    return t;
  }();
  return library;
}

}  // namespace pictaro
