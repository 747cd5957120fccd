/*
 * Gets a reference decoding from PIL in a Python subprocess and compares it with the engine's
 * bitmap. DecodeWithPil parses the script's "width height" line and then the raw RGBA bytes.
 * ComparePixels reads peer pixels at the engine image's coordinates, so the peer's Error must be
 * empty and its size must match.
 */
#include "support/peer_image.h"

#include <cstdlib>
#include <sstream>

#include "support/test_env.h"

namespace pictaro::test {

PeerImage DecodeWithPil(const std::string& path) {
  // The script prints a text header line and then every pixel's RGBA bytes, writing through the
  // binary stdout buffer so the bytes pass unchanged.
  static const char* kScript =
      "import sys\n"
      "from PIL import Image\n"
      "im = Image.open(sys.argv[1])\n"
      "im.load()\n"
      "im = im.convert('RGBA')\n"
      "sys.stdout.buffer.write(b'%d %d\\n' % im.size)\n"
      "sys.stdout.buffer.write(im.tobytes())\n";
  PeerImage peer;
  RunResult r = RunProgram({"/usr/bin/python3", "-c", kScript, path});
  if (r.ExitCode != 0) {
    peer.Error = "PIL cannot decode " + path + ": " + r.Err;
    return peer;
  }
  // The header is split off at the first newline, and the pixel bytes start right after it; a 2x3
  // image should leave 24 bytes.
  auto nl = r.Out.find('\n');
  std::istringstream header(r.Out.substr(0, nl));
  header >> peer.Width >> peer.Height;
  peer.Rgba.assign(r.Out.begin() + std::ptrdiff_t(nl + 1), r.Out.end());
  // A payload of the wrong length sets Error but keeps the parsed width, height and bytes.
  if (peer.Rgba.size() != std::size_t(peer.Width) * std::size_t(peer.Height) * 4)
    peer.Error = "PIL output of " + path + " has the wrong size";
  return peer;
}

void EnginePixel(const TWorkBitmap& image, int x, int y, std::uint8_t rgb[3]) {
  if (image.PixelFormat() == pf1Bit) {
    std::uint8_t v = image.BitAt(x, y) ? 255 : 0;
    rgb[0] = rgb[1] = rgb[2] = v;
    return;
  }
  TRGB c = image.PixelAt(x, y);
  rgb[0] = c.r;
  rgb[1] = c.g;
  rgb[2] = c.b;
}

PixelDiff ComparePixels(const TWorkBitmap& image, const PeerImage& peer) {
  PixelDiff d;
  std::int64_t total = 0;
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) {
      std::uint8_t ours[3];
      EnginePixel(image, x, y, ours);
      const std::uint8_t* theirs = peer.At(x, y);
      // pixelMax is the largest of this pixel's three channel deltas, so a pixel counts as
      // differing when any one channel differs.
      int pixelMax = 0;
      for (int c = 0; c < 3; ++c) {
        int delta = std::abs(int(ours[c]) - int(theirs[c]));
        total += delta;
        pixelMax = std::max(pixelMax, delta);
      }
      if (pixelMax > 0) {
        // Only the first differing pixel in row-major order is written out as text.
        if (d.Differing == 0) {
          std::ostringstream s;
          s << "(" << x << ", " << y << "): ours " << int(ours[0]) << "," << int(ours[1]) << "," << int(ours[2])
            << ", peer " << int(theirs[0]) << "," << int(theirs[1]) << "," << int(theirs[2]);
          d.FirstDifference = s.str();
        }
        ++d.Differing;
      }
      d.MaxDelta = std::max(d.MaxDelta, pixelMax);
    }
  std::int64_t samples = std::int64_t(image.Width()) * image.Height() * 3;
  // The mean is taken over all colour samples, and an empty image gives 0. For example, one pixel
  // with deltas 3, 0, 0 gives 3/3 = 1.0.
  d.MeanDelta = samples ? double(total) / double(samples) : 0;
  return d;
}

}  // namespace pictaro::test
