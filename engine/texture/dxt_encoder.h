// The engine's own S3TC block encoder (DXT1 to DXT5). It fits each 4 x 4
// block between its brightest and its darkest pixel and picks indices by
// brightness: quick enough for billboard baking, not a quality encoder.
#pragma once

#include <cstdint>

namespace engine::dxt {

// One block: 16 ARGB pixels row by row, and which of them lie inside the
// image (a block at the right or bottom edge may reach past it).
struct Block {
  std::uint32_t argb[16] = {};
  bool inside[16] = {};
};

// Bytes of one block: 8 for DXT1, 16 for DXT2 to DXT5; 0 for another format.
int BlockBytes(int format);

// The 8-byte colour block. DXT1 orders its end points the other way round.
void EncodeColour(const Block& block, bool dxt1, std::uint8_t out[8]);
// The 8-byte explicit alpha block of DXT2 and DXT3 (4 bits per pixel).
void EncodeExplicitAlpha(const Block& block, std::uint8_t out[8]);
// The 8-byte interpolated alpha block of DXT4 and DXT5.
void EncodeInterpolatedAlpha(const Block& block, std::uint8_t out[8]);
// A whole block of a format 1 to 5 into BlockBytes(format) bytes.
void EncodeBlock(const Block& block, int format, std::uint8_t* out);

// RGB 5:6:5 of an ARGB colour, channels rounded to the nearest step.
std::uint16_t PackRGB565(std::uint32_t argb);

}  // namespace engine::dxt
