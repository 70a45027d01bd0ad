/*
 * Packs an Image into an uncompressed DDS file: a 128-byte header is written field by field at
 * fixed byte offsets through Put32, and the pixel rows are then copied unchanged after it.
 */
#include "dds_image.h"

#include <algorithm>

namespace embedgen {
namespace {

// Stores v little-endian at byte offset at; out must already hold at + 4 bytes, which the
// pre-sized buffer in EncodeDDS provides.
void Put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

std::vector<std::uint8_t> EncodeDDS(const Image& image) {
  // Header flags: caps, height, width, pitch, pixel format, mip-map count.
  constexpr std::uint32_t kFlags = 0x1 | 0x2 | 0x4 | 0x8 | 0x1000 | 0x20000;
  constexpr std::uint32_t kAlphaPixels = 0x1, kRGB = 0x40;
  constexpr std::uint32_t kCapsTexture = 0x1000;
  const bool alpha = image.channels == 4;

  // The buffer starts zeroed, so any header field not set below stays 0; a 128 x 128 four-channel
  // image gives 128 + 65536 = 65664 bytes.
  std::vector<std::uint8_t> out(kDDSHeaderBytes + image.pixels.size(), 0);
  out[0] = 'D', out[1] = 'D', out[2] = 'S', out[3] = ' ';
  Put32(out, 4, 124);
  Put32(out, 8, kFlags);
  Put32(out, 12, static_cast<std::uint32_t>(image.height));
  Put32(out, 16, static_cast<std::uint32_t>(image.width));
  Put32(out, 20, static_cast<std::uint32_t>(image.width * image.channels));
  Put32(out, 28, 1);  // one level
  Put32(out, 76, 32);
  Put32(out, 80, kRGB | (alpha ? kAlphaPixels : 0));
  Put32(out, 88, static_cast<std::uint32_t>(8 * image.channels));
  // These masks put B in the first byte, G in the second and R in the third, matching Image's B,
  // G, R, A order; the alpha mask is set only for four channels.
  Put32(out, 92, 0x00ff0000);
  Put32(out, 96, 0x0000ff00);
  Put32(out, 100, 0x000000ff);
  Put32(out, 104, alpha ? 0xff000000u : 0);
  Put32(out, 108, kCapsTexture);
  std::copy(image.pixels.begin(), image.pixels.end(), out.begin() + kDDSHeaderBytes);
  return out;
}

}  // namespace embedgen
