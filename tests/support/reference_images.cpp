/*
 * Fetches reference pixels for image files from outside decoders (ImageMagick's convert, Python's
 * PIL, giflib's gif2rgb), each run as a child process through RunProgram. It also turns the
 * engine's bitmap and alpha mask into the same TRgbaImage form. Each decoder fills the caller's
 * TRgbaImage and returns an empty string, or the reason it failed, and CompareRgba reports the
 * first pixel where two such images differ.
 */
#include "support/reference_images.h"

#include <fstream>
#include <sstream>

#include "support/test_env.h"

namespace pictaro::test {
// Asks convert for frame [0] only, as 8-bit RGBA written to standard output as PAM, so the header
// can be read as words and the pixels copied straight after it.
std::string DecodeWithImageMagick(const std::string& path, TRgbaImage& out) {
  auto r = RunProgram({"/usr/bin/convert", path + "[0]", "-alpha", "on", "-depth", "8", "pam:-"});
  if (r.ExitCode != 0) return "convert failed: " + r.Err;
  // PAM header: lines of "NAME value" up to ENDHDR.
  std::istringstream in(r.Out);
  std::string word;
  int depth = 0;
  // Words other than WIDTH, HEIGHT and DEPTH, and the values after them (such as MAXVAL 255), are
  // read and skipped one word at a time.
  while (in >> word && word != "ENDHDR") {
    if (word == "WIDTH") in >> out.Width;
    if (word == "HEIGHT") in >> out.Height;
    if (word == "DEPTH") in >> depth;
  }
  in.get();  // the newline after ENDHDR
  // Pixel data starts one byte past the newline consumed above; without that get, every pixel
  // would be shifted by one byte.
  const auto headerEnd = static_cast<std::size_t>(in.tellg());
  const std::size_t n = static_cast<std::size_t>(out.Width) * static_cast<std::size_t>(out.Height);
  // Needs four bytes per pixel: a 3x2 image gives n = 6 and needs at least headerEnd + 24 bytes,
  // and any bytes beyond that are ignored.
  if (depth != 4 || r.Out.size() < headerEnd + 4 * n) return "unexpected PAM output from convert";
  out.Pixels.assign(r.Out.begin() + static_cast<std::ptrdiff_t>(headerEnd),
                    r.Out.begin() + static_cast<std::ptrdiff_t>(headerEnd + 4 * n));
  return {};
}

TRgbaImage ToRgba(const TWorkBitmap& image, const TAlphaMask& alpha) {
  TRgbaImage out;
  out.Width = image.Width();
  out.Height = image.Height();
  out.Pixels.resize(4 * static_cast<std::size_t>(out.Width) * static_cast<std::size_t>(out.Height));
  // A mask whose size differs from the image is ignored, and every alpha byte becomes 255.
  const bool haveAlpha = !alpha.Empty() && alpha.Width == out.Width && alpha.Height == out.Height;
  std::size_t i = 0;
  for (int y = 0; y < out.Height; ++y) {
    for (int x = 0; x < out.Width; ++x) {
      TRGB c;
      // A 1-bit image is read through BitAt and mapped to 0 or 255 on all three channels; any
      // other format is read through PixelAt.
      if (image.PixelFormat() == pf1Bit) {
        const std::uint8_t v = image.BitAt(x, y) ? 255 : 0;
        c = TRGB{v, v, v};
      } else {
        c = image.PixelAt(x, y);
      }
      out.Pixels[i++] = c.r;
      out.Pixels[i++] = c.g;
      out.Pixels[i++] = c.b;
      out.Pixels[i++] = haveAlpha ? alpha.Row(y)[x] : 255;
    }
  }
  return out;
}

std::string DecodeWithPil(const std::string& path, TRgbaImage& out) {
  // The script prints "width height" on one line and then the raw RGBA bytes, flushing the text
  // first so it comes before the binary write.
  static const char* kScript =
      "import sys\n"
      "from PIL import Image\n"
      "im = Image.open(sys.argv[1]).convert('RGBA')\n"
      "sys.stdout.write('%d %d\\n' % im.size)\n"
      "sys.stdout.flush()\n"
      "sys.stdout.buffer.write(im.tobytes())\n";
  auto r = RunProgram({"/usr/bin/python3", "-c", kScript, path});
  if (r.ExitCode != 0) return "PIL failed: " + r.Err;
  const std::size_t eol = r.Out.find('\n');
  if (eol == std::string::npos) return "unexpected output from PIL";
  std::istringstream size(r.Out.substr(0, eol));
  size >> out.Width >> out.Height;
  const std::size_t n = 4 * static_cast<std::size_t>(out.Width) * static_cast<std::size_t>(out.Height);
  // Output must be exactly the size line plus 4 bytes per pixel: for 2x2, n = 16 and the line "2
  // 2" ends at eol = 3, so 20 bytes in all.
  if (r.Out.size() != eol + 1 + n) return "unexpected output from PIL";
  out.Pixels.assign(r.Out.begin() + static_cast<std::ptrdiff_t>(eol + 1), r.Out.end());
  return {};
}

std::string CompareRgba(const TRgbaImage& ours, const TRgbaImage& theirs, bool alpha) {
  if (ours.Width != theirs.Width || ours.Height != theirs.Height)
    return "size " + std::to_string(ours.Width) + "x" + std::to_string(ours.Height) + " against " +
           std::to_string(theirs.Width) + "x" + std::to_string(theirs.Height);
  for (int y = 0; y < ours.Height; ++y) {
    for (int x = 0; x < ours.Width; ++x) {
      const std::uint8_t* a = ours.At(x, y);
      const std::uint8_t* b = theirs.At(x, y);
      // With alpha false, the fourth byte is left out of the test but still printed in the
      // message.
      const bool same = a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && (!alpha || a[3] == b[3]);
      if (!same) {
        auto text = [](const std::uint8_t* p) {
          return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) + "," +
                 std::to_string(p[3]);
        };
        return "pixel " + std::to_string(x) + "," + std::to_string(y) + ": " + text(a) + " against " + text(b);
      }
    }
  }
  return {};
}

// gif2rgb writes bare RGB triplets with no header, so the size comes from the caller, and the byte
// count is the only check that it matches.
std::string DecodeWithGif2Rgb(const std::string& path, int width, int height, TRgbaImage& out) {
  TempDir dir;
  auto r = RunProgram({"/usr/bin/gif2rgb", "-1", "-o", dir / "out.rgb", path});
  if (r.ExitCode != 0) return "gif2rgb failed: " + r.Err;
  const std::string rgb = ReadFile(dir / "out.rgb");
  const std::size_t n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  if (rgb.size() != 3 * n) return "gif2rgb wrote " + std::to_string(rgb.size()) + " bytes";
  out.Width = width;
  out.Height = height;
  out.Pixels.resize(4 * n);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t c = 0; c < 3; ++c) out.Pixels[4 * i + c] = static_cast<std::uint8_t>(rgb[3 * i + c]);
    // Every pixel is set opaque, because the RGB output carries no alpha.
    out.Pixels[4 * i + 3] = 255;
  }
  return {};
}

}  // namespace pictaro::test
