#include "imaging/formats/tiff_jpeg.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace pictaro::tiff {

// libjpeg reports errors through a callback that must not return; it jumps
// back to the setjmp in the functions below, which hold no C++ objects that
// need destroying.
struct TTiffJpegDecoder::TState {
  jpeg_decompress_struct Info{};
  jpeg_error_mgr Errors{};
  std::jmp_buf Jump{};
  char Message[JMSG_LENGTH_MAX] = {};
  bool Created = false;
  std::uint32_t Photometric = tpYCbCr;
};

namespace {

// The jump buffer is found through client_data, set before the object is
// created (libjpeg keeps it).
[[noreturn]] void ErrorExit(j_common_ptr info) {
  auto* jump = static_cast<std::jmp_buf*>(info->client_data);
  std::longjmp(*jump, 1);
}

// Warnings (corrupt data that libjpeg works around) are not printed.
void OutputMessage(j_common_ptr) {}

}  // namespace

TTiffJpegDecoder::TTiffJpegDecoder() : state_(std::make_unique<TState>()) {}

TTiffJpegDecoder::~TTiffJpegDecoder() {
  if (state_->Created) jpeg_destroy_decompress(&state_->Info);
}

namespace {

// Returns 0 on success; on a libjpeg error the message is in `message`.
int LoadTables(jpeg_decompress_struct* info, std::jmp_buf* jump, std::span<const std::uint8_t> tables) {
  if (setjmp(*jump)) return 1;
  jpeg_mem_src(info, tables.data(), static_cast<unsigned long>(tables.size()));
  jpeg_read_header(info, FALSE);
  return 0;
}

int CreateDecompress(jpeg_decompress_struct* info, jpeg_error_mgr* errors, std::jmp_buf* jump) {
  info->err = jpeg_std_error(errors);
  errors->error_exit = ErrorExit;
  errors->output_message = OutputMessage;
  info->client_data = jump;
  if (setjmp(*jump)) return 1;
  jpeg_create_decompress(info);
  return 0;
}

struct TDecodeArgs {
  std::span<const std::uint8_t> Data;
  std::uint32_t MaxWidth;
  std::uint32_t MaxRows;
  std::uint32_t Rows;
  std::uint32_t Photometric;
  TJpegRowFn Fn;
  void* Context;
};

// 0 success, 1 libjpeg error, 2 picture too large, 3 unsupported components.
int DecodeStream(jpeg_decompress_struct* info, std::jmp_buf* jump, const TDecodeArgs& a) {
  if (setjmp(*jump)) {
    jpeg_abort_decompress(info);
    return 1;
  }
  jpeg_mem_src(info, a.Data.data(), static_cast<unsigned long>(a.Data.size()));
  jpeg_read_header(info, TRUE);
  if (info->image_width > a.MaxWidth || info->image_height > a.MaxRows) {
    jpeg_abort_decompress(info);
    return 2;
  }
  // The photometric interpretation says what the components are; TIFF
  // writers do not always mark it in the stream.
  if (info->num_components == 3) {
    info->jpeg_color_space = a.Photometric == tpRgb ? JCS_RGB : JCS_YCbCr;
    info->out_color_space = JCS_RGB;
  } else if (info->num_components == 1) {
    info->out_color_space = JCS_GRAYSCALE;
  } else if (info->num_components == 4) {
    info->jpeg_color_space = a.Photometric == tpSeparated ? JCS_CMYK : info->jpeg_color_space;
    info->out_color_space = JCS_CMYK;
  } else {
    jpeg_abort_decompress(info);
    return 3;
  }
  jpeg_start_decompress(info);
  JSAMPARRAY buffer = (*info->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(info), JPOOL_IMAGE,
                                                  info->output_width * JDIMENSION(info->output_components), 1);
  std::uint32_t rows = a.Rows < info->output_height ? a.Rows : info->output_height;
  while (info->output_scanline < rows) {
    std::uint32_t row = info->output_scanline;
    if (jpeg_read_scanlines(info, buffer, 1) != 1) break;
    a.Fn(a.Context, row, buffer[0], info->output_width, info->output_components);
  }
  jpeg_abort_decompress(info);  // rows after the last wanted one are not decoded
  return 0;
}

}  // namespace

TCodecStatus TTiffJpegDecoder::Start(const TTiffTags& tags) {
  TState& s = *state_;
  s.Photometric = tags.Photometric;
  if (CreateDecompress(&s.Info, &s.Errors, &s.Jump) != 0)
    return {TReadError::CodecFailed, "cannot start the JPEG decoder"};
  s.Created = true;
  if (!tags.JpegTables.empty() && LoadTables(&s.Info, &s.Jump, tags.JpegTables) != 0) {
    (*s.Info.err->format_message)(reinterpret_cast<j_common_ptr>(&s.Info), s.Message);
    return {TReadError::Corrupt, std::string("bad JPEG tables in the TIFF file: ") + s.Message};
  }
  return {};
}

TCodecStatus TTiffJpegDecoder::Decode(std::span<const std::uint8_t> data, std::uint32_t maxWidth, std::uint32_t maxRows,
                                      std::uint32_t rows, TJpegRowFn fn, void* context) {
  TState& s = *state_;
  if (!s.Created) return {TReadError::CodecFailed, "the JPEG decoder is not started"};
  TDecodeArgs args{data, maxWidth, maxRows, rows, s.Photometric, fn, context};
  switch (DecodeStream(&s.Info, &s.Jump, args)) {
    case 0: return {};
    case 2: return {TReadError::Corrupt, "the JPEG picture in the TIFF file is larger than its strip or tile"};
    case 3: return {TReadError::Unsupported, "unsupported number of JPEG components in the TIFF file"};
    default:
      (*s.Info.err->format_message)(reinterpret_cast<j_common_ptr>(&s.Info), s.Message);
      return {TReadError::Corrupt, std::string("corrupt JPEG data in the TIFF file: ") + s.Message};
  }
}

}  // namespace pictaro::tiff
