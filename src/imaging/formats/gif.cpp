// GIF reading: one frame of a possibly animated file, its colour table,
// transparency, position and the comments of the whole file.
#include "imaging/formats/gif.h"

#include <algorithm>
#include <array>
#include <vector>

#include "imaging/color_reduce.h"
#include "imaging/formats/le_reader.h"
#include "imaging/formats/lzw_coders.h"

namespace pictaro {
namespace {

// These bytes open a top-level block. The last two are labels read after kExtension.
constexpr std::uint8_t kExtension = 0x21;
constexpr std::uint8_t kImage = 0x2C;
constexpr std::uint8_t kTrailer = 0x3B;
constexpr std::uint8_t kGraphicControl = 0xF9;
constexpr std::uint8_t kComment = 0xFE;

// The graphic control extension that applies to the next frame.
struct TGraphicControl {
  // Bit 0 of the extension's packed byte. Index only matters for transparency when this is set.
  bool Transparent = false;
  int Delay = 0;
  int Index = 0;
};

struct TFrameHeader {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  bool Interlaced = false;
  bool HasLocalTable = false;
  // The table holds 2^(SizeCode + 1) colours, so 0 gives 2 and 7 gives 256.
  int SizeCode = 0;
  std::vector<TRGB> LocalTable;
};

// A colour table of 2^(sizeCode + 1) entries stored red, green, blue.
std::vector<TRGB> ReadColorTable(TLeReader& in, int sizeCode) {
  const std::size_t count = std::size_t(1) << (sizeCode + 1);
  auto bytes = in.Bytes(3 * count);
  std::vector<TRGB> table;
  // When the reader hands back no bytes, the table stays empty. ReadScreen reports that as
  // truncation; ReadFrame treats it as having no table.
  if (bytes.empty()) return table;
  table.reserve(count);
  for (std::size_t i = 0; i < count; ++i) table.push_back(MakeRGB(bytes[3 * i], bytes[3 * i + 1], bytes[3 * i + 2]));
  return table;
}

// Data sub-blocks run until a zero length byte. The end of input also stops the walk.
void SkipSubBlocks(TLeReader& in) {
  while (!in.AtEnd()) {
    const std::uint8_t n = in.U8();
    if (n == 0) return;
    in.Skip(n);
  }
}

TGraphicControl ReadGraphicControl(TLeReader& in) {
  TGraphicControl gce;
  const std::uint8_t size = in.U8();
  auto body = in.Bytes(size);
  if (body.size() >= 4) {
    gce.Transparent = (body[0] & 1) != 0;
    gce.Delay = body[1] | (body[2] << 8);
    gce.Index = body[3];
  }
  // A zero size byte was already the terminator. Otherwise the terminator still follows the body
  // and is consumed here, together with any extra sub-blocks.
  if (size != 0) SkipSubBlocks(in);
  return gce;
}

// Every non-empty sub-block becomes one text, cut at its first zero byte.
void ReadComments(TLeReader& in, std::vector<std::string>& comments) {
  while (!in.AtEnd()) {
    const std::uint8_t n = in.U8();
    if (n == 0) return;
    // The read is capped at what remains, so a cut-off last sub-block still yields its bytes.
    auto bytes = in.Bytes(std::min<std::size_t>(n, in.Remaining()));
    auto zero = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
    // Bytes after a zero are dropped, so a sub-block that starts with zero gives an empty text.
    comments.emplace_back(bytes.begin(), zero);
  }
}

TFrameHeader ReadFrameHeader(TLeReader& in) {
  TFrameHeader f;
  f.Left = in.Le16();
  f.Top = in.Le16();
  f.Width = in.Le16();
  f.Height = in.Le16();
  const std::uint8_t packed = in.U8();
  // Packed byte: 0x80 marks a local table, 0x40 interlacing, and the low three bits hold the table
  // size code.
  f.Interlaced = (packed & 0x40) != 0;
  f.HasLocalTable = (packed & 0x80) != 0;
  f.SizeCode = packed & 7;
  if (f.HasLocalTable) f.LocalTable = ReadColorTable(in, f.SizeCode);
  return f;
}

// The colours of a frame with no table at all: a gray ramp over the indices
// its code size allows.
std::vector<TRGB> GrayRamp(int bits) {
  const int count = 1 << bits;
  std::vector<TRGB> ramp;
  for (int i = 0; i < count; ++i) {
    // bits is at least 1 here, so count - 1 is never 0. With 1 bit the ramp is black and white;
    // with 8 it runs 0 to 255.
    const auto v = static_cast<std::uint8_t>(i * 255 / (count - 1));
    ramp.push_back(MakeRGB(v, v, v));
  }
  return ramp;
}

TRGB EntryOr0(const std::vector<TRGB>& table, int index) {
  // Out-of-range indices fall back to entry 0, and an empty table gives a default colour.
  if (table.empty()) return TRGB{};
  return index >= 0 && static_cast<std::size_t>(index) < table.size() ? table[static_cast<std::size_t>(index)]
                                                                         : table[0];
}

void FillImage(const std::vector<std::uint8_t>& indices, const std::vector<TRGB>& table, bool oneBit, int width,
               int height, TWorkBitmap& image) {
  image.Allocate(width, height, oneBit ? pf1Bit : pf24Bit);
  std::array<TRGB, 256> lookup;
  // Resolving all 256 byte values up front lets the pixel loop index without range checks.
  for (int i = 0; i < 256; ++i) lookup[static_cast<std::size_t>(i)] = EntryOr0(table, i);
  const auto w = static_cast<std::size_t>(width);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* src = indices.data() + static_cast<std::size_t>(y) * w;
    std::uint8_t* row = image.Row(y);
    if (oneBit) {
      // Only index 1 sets a bit, most significant bit first. This form is used only for a
      // black-then-white table, so set bits are white.
      for (std::size_t x = 0; x < w; ++x)
        if (src[x] == 1) row[x >> 3] |= static_cast<std::uint8_t>(0x80 >> (x & 7));
    } else {
      for (std::size_t x = 0; x < w; ++x) {
        const TRGB c = lookup[src[x]];
        // The 24-bit working image stores blue, green, red.
        row[3 * x] = c.b;
        row[3 * x + 1] = c.g;
        row[3 * x + 2] = c.r;
      }
    }
  }
}

void FillAlpha(const std::vector<std::uint8_t>& indices, int transparentIndex, int width, int height,
               TAlphaMask& alpha) {
  alpha.Allocate(width, height);
  for (std::size_t i = 0; i < indices.size(); ++i) {
    // transparentIndex is -1 without transparency and never matches a byte, so the mask stays
    // full.
    if (indices[i] == transparentIndex) {
      alpha.Data[i] = 0;
      alpha.Full = false;
    }
  }
}

// True when the first frame shows on a screen larger than itself: the
// picture is then the whole screen, as browsers show it. A screen the frame
// does not fit in, or one above the size limits, leaves the frame alone.
bool ShowsOnLargerScreen(const TFrameHeader& frame, const TFormatParams& params, const TLimits& limits) {
  const int sw = params.GifWinWidth, sh = params.GifWinHeight;
  // The frame must lie wholly inside the screen, which keeps PlaceOnScreen's copies in bounds.
  if (frame.Left + frame.Width > sw || frame.Top + frame.Height > sh) return false;
  if (frame.Width == sw && frame.Height == sh) return false;
  return !CheckImageSize(sw, sh, limits).Failed();
}

// The record of a frame put on the screen: the picture is the screen.
void TakeScreenSize(TFormatParams& params) {
  params.Width = params.GifWinWidth;
  params.Height = params.GifWinHeight;
  params.GifXPos = 0;
  params.GifYPos = 0;
}

// Puts the frame at its position on a screen-sized picture. The rest is
// transparent when the frame has a transparent colour (in that colour), else
// the background colour (black without a global colour table).
void PlaceOnScreen(const TFrameHeader& frame, bool hasBackground, TFormatParams& params, TDecodeTarget& out) {
  const int sw = params.GifWinWidth, sh = params.GifWinHeight;
  const bool transparent = params.GifTransparent;
  const TRGB fill = transparent ? params.GifTransparentColor : hasBackground ? params.GifBackground : TRGB{};
  const bool fillIsBlack = fill == MakeRGB(0, 0, 0), fillIsWhite = fill == MakeRGB(255, 255, 255);
  // The one-bit screen can show only black and white. Any other fill needs 24 bits, and the frame
  // is converted to match.
  const bool oneBit = out.Image.PixelFormat() == pf1Bit && (fillIsBlack || fillIsWhite);
  if (out.Image.PixelFormat() == pf1Bit && !oneBit) ConvertTo24Bit(out.Image);
  TWorkBitmap screen;
  screen.Allocate(sw, sh, oneBit ? pf1Bit : pf24Bit);
  TAlphaMask alpha;
  alpha.Allocate(sw, sh);
  for (int y = 0; y < sh; ++y) {
    std::uint8_t* row = screen.Row(y);
    if (oneBit) {
      // Set bits are white in the one-bit form, so only a white fill writes the row.
      if (fillIsWhite) std::fill(row, row + screen.RowBytes(), std::uint8_t{0xFF});
    } else {
      for (int x = 0; x < sw; ++x) screen.SetPixel(x, y, fill);
    }
    // With a transparent colour, everything outside the frame is see-through.
    if (transparent) std::fill(alpha.Row(y), alpha.Row(y) + sw, std::uint8_t{0});
  }
  // Full is cleared again below if the frame's own mask has transparent pixels.
  alpha.Full = !transparent;
  for (int y = 0; y < frame.Height; ++y) {
    for (int x = 0; x < frame.Width; ++x) {
      const int sx = frame.Left + x, sy = frame.Top + y;
      if (oneBit) {
        const std::uint8_t bit = static_cast<std::uint8_t>(0x80 >> (sx & 7));
        std::uint8_t& b = screen.Row(sy)[sx >> 3];
        // The bit is set or cleared in place because a screen byte can mix frame pixels and fill
        // pixels.
        b = out.Image.BitAt(x, y) ? static_cast<std::uint8_t>(b | bit) : static_cast<std::uint8_t>(b & ~bit);
      } else {
        screen.SetPixel(sx, sy, out.Image.PixelAt(x, y));
      }
    }
    // Copies the frame's alpha row into place; ShowsOnLargerScreen already ensured the frame fits.
    std::copy_n(out.Alpha.Row(y), frame.Width, alpha.Row(frame.Top + y) + frame.Left);
    if (!out.Alpha.Full) alpha.Full = false;
  }
  // Padding bits past the width stay clear.
  if (oneBit && sw % 8)
    for (int y = 0; y < sh; ++y) screen.Row(y)[sw / 8] &= static_cast<std::uint8_t>(0xFF00 >> (sw % 8));
  out.Image = std::move(screen);
  out.Alpha = std::move(alpha);
  TakeScreenSize(params);
}

// Walks the block stream once and decodes only the frame numbered GifImageIndex, skipping the
// rest. It still gathers every comment and counts all frames. Read is the only entry point and
// runs ReadScreen before any frame.
class TGifReader {
 public:
  TGifReader(std::span<const std::uint8_t> file, TFormatParams& params, const TLimits& limits, TDecodeTarget& out)
      : in_(file), params_(params), limits_(limits), out_(out) {}
  TCodecStatus Read();

 private:
  TCodecStatus ReadScreen();
  TCodecStatus ReadFrame(const TFrameHeader& frame);
  void SkipFrame();

  TLeReader in_;
  TFormatParams& params_;
  const TLimits& limits_;
  TDecodeTarget& out_;
  // Empty when the file has no global table.
  std::vector<TRGB> globalTable_;
  int globalSizeCode_ = 0;
  // Holds the last graphic control seen before the wanted frame, or the default when there was
  // none.
  TGraphicControl gce_;
  bool frameDone_ = false;
};

TCodecStatus TGifReader::ReadScreen() {
  // Signature and version. Only the "GIF" part is checked, and the version is kept as found.
  auto header = in_.Bytes(6);
  if (header.empty() || header[0] != 'G' || header[1] != 'I' || header[2] != 'F')
    return {TReadError::BadSignature, "not a GIF file: no GIF signature"};
  params_.GifVersion.assign(header.begin(), header.end());
  params_.GifWinWidth = in_.Le16();
  params_.GifWinHeight = in_.Le16();
  const std::uint8_t packed = in_.U8();
  const std::uint8_t background = in_.U8();
  params_.GifRatio = in_.U8();
  // The reads above are not checked one by one; a single Overrun test after them catches a short
  // descriptor.
  if (in_.Overrun()) return {TReadError::Truncated, "truncated GIF file: the screen descriptor is incomplete"};
  params_.DpiX = kScreenDpi;
  params_.DpiY = kScreenDpi;
  params_.SamplesPerPixel = 1;
  params_.GifTransparent = false;
  params_.GifDelayTime = 0;
  if (packed & 0x80) {
    globalSizeCode_ = packed & 7;
    globalTable_ = ReadColorTable(in_, globalSizeCode_);
    if (globalTable_.empty())
      return {TReadError::Truncated, "truncated GIF file: the global colour table is incomplete"};
    params_.GifBackground = EntryOr0(globalTable_, background);
  }
  // A file that ends right after the screen descriptor and table holds no frame.
  if (in_.AtEnd()) return {TReadError::NoImage, "GIF file holds no image"};
  return {};
}

TCodecStatus TGifReader::ReadFrame(const TFrameHeader& frame) {
  params_.GifXPos = frame.Left;
  params_.GifYPos = frame.Top;
  params_.Width = frame.Width;
  params_.Height = frame.Height;
  params_.GifInterlaced = frame.Interlaced;
  params_.GifTransparent = gce_.Transparent;
  params_.GifDelayTime = gce_.Delay;
  TCodecStatus error = CheckImageSize(frame.Width, frame.Height, limits_);
  if (error.Failed()) return error;
  std::vector<TRGB> table = frame.HasLocalTable ? frame.LocalTable : globalTable_;
  // bits is the size code + 1. For example, a size code of 7 gives 8 bits and 256 colours.
  int bits = (frame.HasLocalTable ? frame.SizeCode : globalSizeCode_) + 1;
  if (table.empty()) {
    // No table at all: as many grays as the code size allows.
    bits = in_.AtEnd() ? 8 : std::clamp(static_cast<int>(in_.Data()[in_.Pos()]), 1, 8);
    table = GrayRamp(bits);
  }
  // Set even without transparency; an out-of-range index gives entry 0.
  params_.GifTransparentColor = EntryOr0(table, gce_.Index);
  if (out_.HeaderOnly) {
    // The frame's data is skipped, as for the frames not asked for.
    SkipFrame();
    params_.ColorMap = table;
    params_.BitsPerSample = bits;
    params_.ColorMapCount = 1 << bits;
    // Only the first frame is placed on the screen. The header then reports the screen size, as a
    // full read would.
    if (params_.GifImageIndex <= 0 && ShowsOnLargerScreen(frame, params_, limits_)) TakeScreenSize(params_);
    return {};
  }
  std::vector<std::uint8_t> indices(static_cast<std::size_t>(frame.Width) * static_cast<std::size_t>(frame.Height));
  std::size_t pos = in_.Pos();
  // DecodeGif reads the whole buffer from pos and advances pos past the frame's data. The reader
  // is then moved there.
  error = kLzwCoders.DecodeGif(in_.Data(), pos, frame.Width, frame.Height, frame.Interlaced, indices);
  if (error.Failed()) return error;
  in_.Seek(pos);
  params_.ColorMap = table;
  params_.BitsPerSample = bits;
  params_.ColorMapCount = 1 << bits;
  // One-bit output is used only for a two-colour table of black then white. Any other table goes
  // to 24 bits.
  const bool oneBit = bits == 1 && table[0] == MakeRGB(0, 0, 0) && table[1] == MakeRGB(255, 255, 255);
  FillImage(indices, table, oneBit, frame.Width, frame.Height, out_.Image);
  FillAlpha(indices, gce_.Transparent ? gce_.Index : -1, frame.Width, frame.Height, out_.Alpha);
  // Whether a global table exists decides between its background colour and black as the fill.
  if (params_.GifImageIndex <= 0 && ShowsOnLargerScreen(frame, params_, limits_)) PlaceOnScreen(frame, !globalTable_.empty(), params_, out_);
  return {};
}

void TGifReader::SkipFrame() {
  in_.U8();  // minimum code size
  SkipSubBlocks(in_);
}

TCodecStatus TGifReader::Read() {
  TCodecStatus error = ReadScreen();
  if (error.Failed()) return error;
  // A negative GifImageIndex asks for frame 0.
  const int wanted = std::max(params_.GifImageIndex, 0);
  int frames = 0;
  while (!in_.AtEnd()) {
    const std::uint8_t introducer = in_.U8();
    if (introducer == kTrailer) break;
    if (introducer == kExtension) {
      const std::uint8_t label = in_.U8();
      // Graphic control extensions are taken only after the previous frame and before the wanted
      // one. A second one there replaces the first.
      if (label == kGraphicControl && frames == wanted)
        gce_ = ReadGraphicControl(in_);
      else if (label == kComment)
        ReadComments(in_, params_.GifComments);
      else
        SkipSubBlocks(in_);
    } else if (introducer == kImage) {
      const TFrameHeader frame = ReadFrameHeader(in_);
      // A cut-off image descriptor ends the walk, and that frame is not counted.
      if (in_.Overrun()) break;
      if (frames == wanted) {
        error = ReadFrame(frame);
        if (error.Failed()) return error;
        frameDone_ = true;
      } else {
        SkipFrame();
      }
      ++frames;
    }
    // Any other byte is skipped.
  }
  // The count covers frames up to the trailer or the end of data, not just up to the wanted one.
  params_.GifImageCount = frames;
  if (!frameDone_) {
    if (frames == 0) return {TReadError::NoImage, "GIF file holds no image"};
    return {TReadError::NoImage,
            "GIF file has no frame " + std::to_string(wanted) + " (it has " + std::to_string(frames) + ")"};
  }
  return {};
}

}  // namespace

TCodecStatus ReadGif(std::span<const std::uint8_t> file, TFormatParams& params, const TLimits& limits,
                     TDecodeTarget& out) {
  return TGifReader(file, params, limits, out).Read();
}

}  // namespace pictaro
