/*
 * Converts colours to the bytes an 8-bit target would hold, and reads framebuffer colour
 * attachments back. Rows come back from GL bottom first and are flipped through TopFirst, so
 * RgbaPixels::At indexes with y counting down from the top.
 */
#include "support/test_pixels.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace test_support {

bool Near(const Rgba& a, const Rgba& b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance &&
         std::abs(a.a - b.a) <= tolerance;
}

Rgba ToRgba(float r, float g, float b, float a) {
  // Clamps first, then rounds: 0.5 gives 127.5, which rounds to 128; -0.2 gives 0; 1.3 gives 255.
  const auto byte = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  return {byte(r), byte(g), byte(b), byte(a)};
}

RgbaPixels::RgbaPixels(int width, int height, std::vector<std::uint8_t> rgba)
    : width_(width), height_(height), rgba_(std::move(rgba)) {}

Rgba RgbaPixels::At(int x, int y) const {
  // Rows are width * 4 bytes; for width 4, pixel (2, 1) starts at byte (1 * 4 + 2) * 4 = 24.
  const std::size_t i = (static_cast<std::size_t>(y) * width_ + x) * 4;
  return {rgba_[i], rgba_[i + 1], rgba_[i + 2], rgba_[i + 3]};
}

std::vector<std::uint8_t> TopFirst(const std::vector<std::uint8_t>& bottomUp, int width, int height, int pixel) {
  std::vector<std::uint8_t> rows(bottomUp.size());
  const std::size_t row = static_cast<std::size_t>(width) * pixel;
  // Output row y takes input row height - 1 - y; with height 3, row 0 comes from row 2.
  for (int y = 0; y < height; ++y)
    std::copy_n(bottomUp.data() + static_cast<std::size_t>(height - 1 - y) * row, row,
                rows.data() + static_cast<std::size_t>(y) * row);
  return rows;
}

std::vector<std::uint8_t> ReadColorAttachment(engine::TBuffer& target, int slot, int width, int height) {
  std::vector<std::uint8_t> bottomUp(static_cast<std::size_t>(width) * height * 4);
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target.framebuffer));
  glReadBuffer(static_cast<GLenum>(GL_COLOR_ATTACHMENT0 + slot));
  // An alignment of 1 packs rows with no padding, so the buffer of width * height * 4 bytes is
  // filled exactly.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  // glReadBuffer changed the framebuffer's read state; this puts the target's own attachment setup
  // back.
  target.SetColorAttachments();
  return TopFirst(bottomUp, width, height, 4);
}

}  // namespace test_support
