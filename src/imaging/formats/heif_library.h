/*
 * Declares a table of pointers to the libheif functions the codec uses, and the one function that
 * fills it. Outside the loader's own file, it then redefines each of those libheif names as a
 * member of that table, so code written as ordinary libheif calls runs through the table.
 * Whichever call comes first loads the library. Each pointer's type is taken with decltype from
 * libheif's own declaration, so calls keep the library's exact signatures and the compiler checks
 * their arguments as it would for direct calls.
 */
#pragma once
// libheif is loaded when a HEIF or AVIF picture is first read or written, not
// at the start of every command: with the HEVC and AV1 codecs it brings,
// loading and relocating it and running their start-up code cost each
// start a few milliseconds that a command on JPEG files never needed.
// Included after the library's own header by heif.cpp only.
#include <libheif/heif.h>

#include <string>

namespace pictaro {

// The libheif functions the codec calls, found when it is first needed.
struct THeifLibrary {
  // The leading :: names libheif's global function, not the member of the same name being
  // declared. Every member starts null and stays null until the loader finds its symbol.
  decltype(&::heif_context_add_exif_metadata) heif_context_add_exif_metadata = nullptr;
  decltype(&::heif_context_alloc) heif_context_alloc = nullptr;
  decltype(&::heif_context_encode_image) heif_context_encode_image = nullptr;
  decltype(&::heif_context_free) heif_context_free = nullptr;
  decltype(&::heif_context_get_encoder_for_format) heif_context_get_encoder_for_format = nullptr;
  decltype(&::heif_context_get_primary_image_handle) heif_context_get_primary_image_handle = nullptr;
  // libheif reads from the caller's buffer without copying it, so that buffer must stay alive as
  // long as the context that reads it.
  decltype(&::heif_context_read_from_memory_without_copy) heif_context_read_from_memory_without_copy = nullptr;
  decltype(&::heif_context_set_max_decoding_threads) heif_context_set_max_decoding_threads = nullptr;
  decltype(&::heif_context_write) heif_context_write = nullptr;
  decltype(&::heif_decode_image) heif_decode_image = nullptr;
  decltype(&::heif_encoder_release) heif_encoder_release = nullptr;
  decltype(&::heif_encoder_set_lossless) heif_encoder_set_lossless = nullptr;
  decltype(&::heif_encoder_set_lossy_quality) heif_encoder_set_lossy_quality = nullptr;
  decltype(&::heif_encoder_set_parameter_integer) heif_encoder_set_parameter_integer = nullptr;
  decltype(&::heif_encoder_set_parameter_string) heif_encoder_set_parameter_string = nullptr;
  decltype(&::heif_encoding_options_alloc) heif_encoding_options_alloc = nullptr;
  decltype(&::heif_encoding_options_free) heif_encoding_options_free = nullptr;
  // This reports whether an encoder plugin for a compression format is present in the loaded
  // libheif; like every member, it can be called only after a successful load.
  decltype(&::heif_have_encoder_for_format) heif_have_encoder_for_format = nullptr;
  decltype(&::heif_image_add_plane) heif_image_add_plane = nullptr;
  decltype(&::heif_image_create) heif_image_create = nullptr;
  decltype(&::heif_image_get_bits_per_pixel_range) heif_image_get_bits_per_pixel_range = nullptr;
  decltype(&::heif_image_get_height) heif_image_get_height = nullptr;
  decltype(&::heif_image_get_plane) heif_image_get_plane = nullptr;
  decltype(&::heif_image_get_plane_readonly) heif_image_get_plane_readonly = nullptr;
  decltype(&::heif_image_get_width) heif_image_get_width = nullptr;
  decltype(&::heif_image_handle_get_color_profile_type) heif_image_handle_get_color_profile_type = nullptr;
  decltype(&::heif_image_handle_get_height) heif_image_handle_get_height = nullptr;
  decltype(&::heif_image_handle_get_luma_bits_per_pixel) heif_image_handle_get_luma_bits_per_pixel = nullptr;
  // libheif addresses metadata blocks by ID: the list call fills in the IDs, and the type, content
  // type, size and data calls each take one of them.
  decltype(&::heif_image_handle_get_metadata) heif_image_handle_get_metadata = nullptr;
  decltype(&::heif_image_handle_get_metadata_content_type) heif_image_handle_get_metadata_content_type = nullptr;
  decltype(&::heif_image_handle_get_metadata_size) heif_image_handle_get_metadata_size = nullptr;
  decltype(&::heif_image_handle_get_metadata_type) heif_image_handle_get_metadata_type = nullptr;
  decltype(&::heif_image_handle_get_number_of_metadata_blocks) heif_image_handle_get_number_of_metadata_blocks = nullptr;
  decltype(&::heif_image_handle_get_raw_color_profile) heif_image_handle_get_raw_color_profile = nullptr;
  decltype(&::heif_image_handle_get_raw_color_profile_size) heif_image_handle_get_raw_color_profile_size = nullptr;
  decltype(&::heif_image_handle_get_width) heif_image_handle_get_width = nullptr;
  decltype(&::heif_image_handle_has_alpha_channel) heif_image_handle_has_alpha_channel = nullptr;
  decltype(&::heif_image_handle_release) heif_image_handle_release = nullptr;
  decltype(&::heif_image_release) heif_image_release = nullptr;
  decltype(&::heif_image_set_raw_color_profile) heif_image_set_raw_color_profile = nullptr;
  decltype(&::heif_init) heif_init = nullptr;
  // An nclx profile from this allocator is released through heif_nclx_color_profile_free, the
  // matching member, so allocation and release both go through the same loaded library.
  decltype(&::heif_nclx_color_profile_alloc) heif_nclx_color_profile_alloc = nullptr;
  decltype(&::heif_nclx_color_profile_free) heif_nclx_color_profile_free = nullptr;
  decltype(&::heif_context_add_XMP_metadata) heif_context_add_XMP_metadata = nullptr;
  // A further libheif function needs three matching edits: a member here, a Find in HeifLibrary
  // and a macro below. Without the macro, its calls go to the symbol directly, which ties the
  // program to libheif at link time. Without the Find, its member stays null.
  decltype(&::heif_image_handle_get_list_of_metadata_block_IDs) heif_image_handle_get_list_of_metadata_block_IDs = nullptr;
  // No macro checks this: any call made while Error is set goes through a null pointer, so callers
  // must check Error before their first libheif call.
  std::string Error;  // why the library could not be loaded; empty when it was
};

// Loads libheif on the first call (once, safe from any thread); the
// table's Error says when it could not be loaded, and its functions are
// then all null.
const THeifLibrary& HeifLibrary();

}  // namespace pictaro

// The codec's calls keep their names and go through the table.
#ifndef PICTARO_HEIF_LIBRARY_LOADER
#define heif_context_add_exif_metadata (::pictaro::HeifLibrary().heif_context_add_exif_metadata)
// Each name becomes a parenthesized member of the table, so heif_context_alloc(...) expands to a
// call through the pointer, and every use calls HeifLibrary first; after the first use, that only
// returns the static table. These macros come after the struct and the declaration of HeifLibrary,
// so neither of those is rewritten by them.
#define heif_context_alloc (::pictaro::HeifLibrary().heif_context_alloc)
#define heif_context_encode_image (::pictaro::HeifLibrary().heif_context_encode_image)
#define heif_context_free (::pictaro::HeifLibrary().heif_context_free)
#define heif_context_get_encoder_for_format (::pictaro::HeifLibrary().heif_context_get_encoder_for_format)
#define heif_context_get_primary_image_handle (::pictaro::HeifLibrary().heif_context_get_primary_image_handle)
#define heif_context_read_from_memory_without_copy (::pictaro::HeifLibrary().heif_context_read_from_memory_without_copy)
#define heif_context_set_max_decoding_threads (::pictaro::HeifLibrary().heif_context_set_max_decoding_threads)
#define heif_context_write (::pictaro::HeifLibrary().heif_context_write)
#define heif_decode_image (::pictaro::HeifLibrary().heif_decode_image)
#define heif_encoder_release (::pictaro::HeifLibrary().heif_encoder_release)
#define heif_encoder_set_lossless (::pictaro::HeifLibrary().heif_encoder_set_lossless)
#define heif_encoder_set_lossy_quality (::pictaro::HeifLibrary().heif_encoder_set_lossy_quality)
#define heif_encoder_set_parameter_integer (::pictaro::HeifLibrary().heif_encoder_set_parameter_integer)
#define heif_encoder_set_parameter_string (::pictaro::HeifLibrary().heif_encoder_set_parameter_string)
#define heif_encoding_options_alloc (::pictaro::HeifLibrary().heif_encoding_options_alloc)
#define heif_encoding_options_free (::pictaro::HeifLibrary().heif_encoding_options_free)
#define heif_have_encoder_for_format (::pictaro::HeifLibrary().heif_have_encoder_for_format)
#define heif_image_add_plane (::pictaro::HeifLibrary().heif_image_add_plane)
#define heif_image_create (::pictaro::HeifLibrary().heif_image_create)
#define heif_image_get_bits_per_pixel_range (::pictaro::HeifLibrary().heif_image_get_bits_per_pixel_range)
#define heif_image_get_height (::pictaro::HeifLibrary().heif_image_get_height)
#define heif_image_get_plane (::pictaro::HeifLibrary().heif_image_get_plane)
#define heif_image_get_plane_readonly (::pictaro::HeifLibrary().heif_image_get_plane_readonly)
#define heif_image_get_width (::pictaro::HeifLibrary().heif_image_get_width)
#define heif_image_handle_get_color_profile_type (::pictaro::HeifLibrary().heif_image_handle_get_color_profile_type)
#define heif_image_handle_get_height (::pictaro::HeifLibrary().heif_image_handle_get_height)
#define heif_image_handle_get_luma_bits_per_pixel (::pictaro::HeifLibrary().heif_image_handle_get_luma_bits_per_pixel)
#define heif_image_handle_get_metadata (::pictaro::HeifLibrary().heif_image_handle_get_metadata)
#define heif_image_handle_get_metadata_content_type (::pictaro::HeifLibrary().heif_image_handle_get_metadata_content_type)
#define heif_image_handle_get_metadata_size (::pictaro::HeifLibrary().heif_image_handle_get_metadata_size)
#define heif_image_handle_get_metadata_type (::pictaro::HeifLibrary().heif_image_handle_get_metadata_type)
#define heif_image_handle_get_number_of_metadata_blocks (::pictaro::HeifLibrary().heif_image_handle_get_number_of_metadata_blocks)
#define heif_image_handle_get_raw_color_profile (::pictaro::HeifLibrary().heif_image_handle_get_raw_color_profile)
#define heif_image_handle_get_raw_color_profile_size (::pictaro::HeifLibrary().heif_image_handle_get_raw_color_profile_size)
#define heif_image_handle_get_width (::pictaro::HeifLibrary().heif_image_handle_get_width)
#define heif_image_handle_has_alpha_channel (::pictaro::HeifLibrary().heif_image_handle_has_alpha_channel)
#define heif_image_handle_release (::pictaro::HeifLibrary().heif_image_handle_release)
#define heif_image_release (::pictaro::HeifLibrary().heif_image_release)
#define heif_image_set_raw_color_profile (::pictaro::HeifLibrary().heif_image_set_raw_color_profile)
// Loading the table does not call heif_init; it runs only when the codec calls it through this
// macro, like any other entry.
#define heif_init (::pictaro::HeifLibrary().heif_init)
#define heif_nclx_color_profile_alloc (::pictaro::HeifLibrary().heif_nclx_color_profile_alloc)
#define heif_nclx_color_profile_free (::pictaro::HeifLibrary().heif_nclx_color_profile_free)
#define heif_context_add_XMP_metadata (::pictaro::HeifLibrary().heif_context_add_XMP_metadata)
#define heif_image_handle_get_list_of_metadata_block_IDs (::pictaro::HeifLibrary().heif_image_handle_get_list_of_metadata_block_IDs)
#endif
