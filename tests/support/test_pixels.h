// Pixels read back from 8-bit RGBA targets and textures: the colour of one
// pixel, how a colour rounds into a target, a picture's bytes with the
// first row at the top, and the read-back of a framebuffer's colour
// attachment.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include "engine/render/buffer.h"

namespace test_support {

struct Rgba {
  int r = 0, g = 0, b = 0, a = 0;
  friend bool operator==(const Rgba&, const Rgba&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Rgba& c) {
    return os << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
  }
};

// Each component within `tolerance` of the other's.
bool Near(const Rgba& a, const Rgba& b, int tolerance = 2);
// The bytes a colour becomes in an 8-bit target (clamped, rounded).
Rgba ToRgba(float r, float g, float b, float a);

// A picture's RGBA bytes, rows from the top.
class RgbaPixels {
 public:
  RgbaPixels(int width, int height, std::vector<std::uint8_t> rgba);
  int Width() const { return width_; }
  int Height() const { return height_; }
  Rgba At(int x, int y) const;
  const std::vector<std::uint8_t>& Bytes() const { return rgba_; }

 protected:
  int width_, height_;
  std::vector<std::uint8_t> rgba_;
};

// Rows read bottom first (as GL reads them), turned top first; `pixel` is
// the bytes of one pixel.
std::vector<std::uint8_t> TopFirst(const std::vector<std::uint8_t>& bottomUp, int width, int height, int pixel);
// The RGBA bytes of colour attachment `slot` of a framebuffer target, rows
// from the top; the target's attachments are drawn to again afterwards.
std::vector<std::uint8_t> ReadColorAttachment(engine::TBuffer& target, int slot, int width, int height);

}  // namespace test_support
