/*
 * Encodes 4 x 4 pixel blocks into S3TC bytes: EncodeBlock picks the block layout from the format
 * number, writing an 8-byte alpha block first for formats 2 to 5 and then the 8-byte colour block.
 * The colour encoder takes the brightest and the darkest inside pixel as end points, packs them to
 * 5:6:5 and gives every pixel the palette index nearest in brightness. The alpha encoders quantise
 * each pixel's alpha either to 4 bits or to the index of an eight-entry palette spanned by the
 * block's highest and lowest alpha.
 */
#include "engine/texture/dxt_encoder.h"

#include <cstdlib>
#include <utility>

namespace engine::dxt {
namespace {

int Red(std::uint32_t c) { return static_cast<int>(c >> 16 & 0xFF); }
int Green(std::uint32_t c) { return static_cast<int>(c >> 8 & 0xFF); }
int Blue(std::uint32_t c) { return static_cast<int>(c & 0xFF); }
int Alpha(std::uint32_t c) { return static_cast<int>(c >> 24); }
int Brightness(std::uint32_t c) { return Red(c) + Green(c) + Blue(c); }

// The palette entry nearest to a value; a tie goes to the lower index.
template <int N>
int Nearest(const int (&palette)[N], int value) {
  int best = 0;
  for (int k = 1; k < N; ++k)
    if (std::abs(palette[k] - value) < std::abs(palette[best] - value)) best = k;
  return best;
}

void Put16(std::uint8_t* out, unsigned v) {
  out[0] = static_cast<std::uint8_t>(v & 0xFF);
  out[1] = static_cast<std::uint8_t>(v >> 8 & 0xFF);
}

}  // namespace

// Formats 1 to 5 follow the DXT numbering; the caller sizes its output buffer from this before
// calling EncodeBlock.
int BlockBytes(int format) {
  if (format == 1) return 8;
  if (format >= 2 && format <= 5) return 16;
  return 0;
}

std::uint16_t PackRGB565(std::uint32_t c) {
  // Each channel is scaled to its bit depth and rounded, so red 255 gives 31 and red 128 gives 128
  // * 31 / 255 + 0.5 = 16.06, stored as 16.
  const int r = static_cast<int>(Red(c) * 31.0 / 255.0 + 0.5);
  const int g = static_cast<int>(Green(c) * 63.0 / 255.0 + 0.5);
  const int b = static_cast<int>(Blue(c) * 31.0 / 255.0 + 0.5);
  return static_cast<std::uint16_t>(r << 11 | g << 5 | b);
}

void EncodeColour(const Block& block, bool dxt1, std::uint8_t out[8]) {
  // End points: the first brightest and the first darkest inside pixel.
  std::uint32_t bright = 0x00000000, dark = 0xFFFFFFFF;
  // Starting at 0 and 765 means an all-black block keeps bright at 0x00000000 and an all-white
  // block keeps dark at 0xFFFFFFFF; a block with no inside pixel keeps both starting colours.
  int brightS = 0, darkS = 765;
  for (int i = 0; i < 16; ++i) {
    if (!block.inside[i]) continue;
    const int s = Brightness(block.argb[i]);
    if (s > brightS) bright = block.argb[i], brightS = s;
    if (s < darkS) dark = block.argb[i], darkS = s;
  }
  std::uint32_t c0 = bright, c1 = dark;
  if (static_cast<std::int32_t>(dark) > static_cast<std::int32_t>(bright)) std::swap(c0, c1);
  if (dxt1) std::swap(c0, c1);
  const std::uint16_t col0 = PackRGB565(c0), col1 = PackRGB565(c1);

  // The index palette follows the decoder: DXT2 to DXT5 always interpolate
  // four colours; DXT1 does so only when colour 0 is the greater, else it has
  // three colours and black.
  const int s0 = Brightness(c0), s1 = Brightness(c1);
  // The 5:6:5 values are compared, not the brightness sums, because the decoder chooses its mode
  // from the stored colours.
  const bool fourColours = !dxt1 || col0 > col1;
  int palette[4] = {s0, s1, 0, 0};
  if (fourColours) {
    palette[2] = (2 * s0 + s1) / 3;
    palette[3] = (s0 + 2 * s1) / 3;
  } else {
    palette[2] = (s0 + s1) / 2;
    palette[3] = 48;
  }
  // When the two interpolated entries nearly coincide, index 3 pixels are moved to index 2: end
  // points of brightness 300 and 290 give entries 296 and 293, 3 apart, so they merge.
  const bool mergeLast = fourColours && s0 > s1 && std::abs(palette[2] - palette[3]) < 8;

  Put16(out, col0);
  Put16(out + 2, col1);
  for (int y = 0; y < 4; ++y) {
    unsigned row = 0;
    for (int x = 0; x < 4; ++x) {
      const int i = y * 4 + x;
      int index;
      if (!block.inside[i]) {
        // Pixels outside the image take the index of the darker end point.
        index = s0 < s1 ? 0 : 1;
      } else {
        index = Nearest(palette, Brightness(block.argb[i]));
        if (mergeLast && index == 3) index = 2;
      }
      // Two bits per pixel, leftmost pixel in the lowest bits; each row fills one byte.
      row |= static_cast<unsigned>(index) << (2 * x);
    }
    out[4 + y] = static_cast<std::uint8_t>(row);
  }
}

void EncodeExplicitAlpha(const Block& block, std::uint8_t out[8]) {
  for (int y = 0; y < 4; ++y) {
    unsigned word = 0;
    for (int x = 0; x < 4; ++x) {
      const int i = y * 4 + x;
      const int a = block.inside[i] ? Alpha(block.argb[i]) : 0;
      // Alpha is divided by 17 and rounded to 4 bits: 255 gives 15, 128 gives 7.53 + 0.5, stored
      // as 8. Outside pixels store 0.
      int v = static_cast<int>(a / 17.0 + 0.5);
      if (v > 15) v = 15;
      word |= static_cast<unsigned>(v) << (4 * x);
    }
    Put16(out + 2 * y, word);
  }
}

void EncodeInterpolatedAlpha(const Block& block, std::uint8_t out[8]) {
  // Starting values mean a block with no inside pixel ends with a0 = 0 and a1 = 255, which selects
  // the six-entry palette below.
  int a0 = 0, a1 = 255;
  for (int i = 0; i < 16; ++i) {
    if (!block.inside[i]) continue;
    const int a = Alpha(block.argb[i]);
    if (a > a0) a0 = a;
    if (a < a1) a1 = a;
  }
  int palette[8] = {a0, a1, 0, 0, 0, 0, 0, 0};
  if (a0 > a1) {
    // Six steps between the end points: with a0 = 255 and a1 = 0, entry 2 is 6 * 255 / 7 = 218.
    for (int k = 2; k <= 7; ++k) palette[k] = ((8 - k) * a0 + (k - 1) * a1) / 7;
  } else {
    for (int k = 2; k <= 5; ++k) palette[k] = ((6 - k) * a0 + (k - 1) * a1) / 5;
    palette[6] = 0;
    palette[7] = 255;
  }
  out[0] = static_cast<std::uint8_t>(a0);
  out[1] = static_cast<std::uint8_t>(a1);
  std::uint64_t bits = 0;
  for (int i = 0; i < 16; ++i) {
    const int a = block.inside[i] ? Alpha(block.argb[i]) : 0;
    // Three bits per pixel, pixel 0 lowest, filling 48 bits; outside pixels are encoded as alpha
    // 0.
    bits |= static_cast<std::uint64_t>(Nearest(palette, a)) << (3 * i);
  }
  // The 48 index bits go out least significant byte first into bytes 2 to 7.
  for (int b = 0; b < 6; ++b) out[2 + b] = static_cast<std::uint8_t>(bits >> (8 * b) & 0xFF);
}

void EncodeBlock(const Block& block, int format, std::uint8_t* out) {
  switch (format) {
    case 1: EncodeColour(block, true, out); return;
    case 2:
    case 3:
      EncodeExplicitAlpha(block, out);
      EncodeColour(block, false, out + 8);
      return;
    case 4:
    case 5:
      EncodeInterpolatedAlpha(block, out);
      EncodeColour(block, false, out + 8);
      return;
    // Any other format writes nothing into `out`.
    default: return;
  }
}

}  // namespace engine::dxt
