/*
 * Compresses a work bitmap into one JPEG stream for a TIFF strip, in memory, through libjpeg.
 * EncodeJpegStrip checks the size, clamps the quality and owns the row buffer. Compress makes
 * every libjpeg call behind one setjmp, so an error jumps back without skipping a C++ destructor.
 * The caller then releases the compressor and its output buffer, whether compression succeeded or
 * failed.
 */
#include "imaging/formats/tiff_jpeg_encode.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace pictaro::tiff {
namespace {

[[noreturn]] void ErrorExit(j_common_ptr info) { std::longjmp(*static_cast<std::jmp_buf*>(info->client_data), 1); }

// Lives in the caller, so Buffer, Size and Created can still be read after Compress returns,
// whether it returns normally or through the jump.
struct TCompress {
  jpeg_compress_struct Info{};
  jpeg_error_mgr Errors{};
  std::jmp_buf Jump{};
  unsigned char* Buffer = nullptr;
  unsigned long Size = 0;
  bool Created = false;
};

// Returns 0 on success. Holds no C++ objects that a longjmp would skip.
int Compress(TCompress& c, const TWorkBitmap& image, int quality, JSAMPLE* row) {
  c.Info.err = jpeg_std_error(&c.Errors);
  c.Errors.error_exit = ErrorExit;
  c.Info.client_data = &c.Jump;
  if (setjmp(c.Jump)) return 1;
  jpeg_create_compress(&c.Info);
  c.Created = true;
  jpeg_mem_dest(&c.Info, &c.Buffer, &c.Size);
  c.Info.image_width = JDIMENSION(image.Width());
  c.Info.image_height = JDIMENSION(image.Height());
  c.Info.input_components = 3;
  c.Info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c.Info);
  jpeg_set_colorspace(&c.Info, JCS_YCbCr);
  // TRUE keeps the quantization tables within baseline limits.
  jpeg_set_quality(&c.Info, quality, TRUE);
  // TIFF readers find the colour space in the directory; no JFIF marker.
  c.Info.write_JFIF_header = FALSE;
  // TRUE writes every table, so the strip is a complete stream rather than an abbreviated one.
  jpeg_start_compress(&c.Info, TRUE);
  const int width = image.Width();
  while (c.Info.next_scanline < c.Info.image_height) {
    const std::uint8_t* in = image.Row(int(c.Info.next_scanline));
    for (int x = 0; x < width; ++x) {
      // The bitmap rows store the first and third byte of each pixel in the opposite order to the
      // RGB that libjpeg is told to expect, so these two bytes are swapped here.
      row[3 * x] = in[3 * x + 2];
      row[3 * x + 1] = in[3 * x + 1];
      row[3 * x + 2] = in[3 * x];
    }
    JSAMPROW rows[1] = {row};
    jpeg_write_scanlines(&c.Info, rows, 1);
  }
  jpeg_finish_compress(&c.Info);
  return 0;
}

}  // namespace

std::string EncodeJpegStrip(const TWorkBitmap& image, int quality, std::vector<std::uint8_t>& out) {
  // 65500 is the largest side that libjpeg accepts.
  if (image.Width() > 65500 || image.Height() > 65500) return "the image is too large for JPEG compression";
  std::vector<JSAMPLE> row(3 * std::size_t(image.Width()));
  TCompress c;
  int rc = Compress(c, image, std::clamp(quality, 1, 100), row.data());
  std::string error;
  if (rc == 0) {
    out.assign(c.Buffer, c.Buffer + c.Size);
  } else {
    char message[JMSG_LENGTH_MAX] = {};
    (*c.Errors.format_message)(reinterpret_cast<j_common_ptr>(&c.Info), message);
    error = std::string("JPEG compression failed: ") + message;
  }
  if (c.Created) jpeg_destroy_compress(&c.Info);
  // jpeg_mem_dest allocates the output with malloc, which may happen even when compression fails
  // part way. free on null does nothing.
  std::free(c.Buffer);
  return error;
}

}  // namespace pictaro::tiff
