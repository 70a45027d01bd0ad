// Shared pieces of the 2D drawing and font tests: a small render target of
// each test's own, made current and cleared to a known background, its pixels
// read back with the origin at the top left, and the 2D state put back to
// the engine's defaults around every test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/vec4.h"
#include "engine/render/buffer.h"
#include "engine/texture/texture.h"
#include "support/test_pixels.h"

namespace draw2d_test {

using namespace engine;

using test_support::Rgba;

// The byte a colour component becomes in an 8-bit target.
inline int Byte(float v) { return static_cast<int>(v * 255.0f + 0.5f); }
inline Rgba ToRgba(const TVec4& c) { return {Byte(c.x), Byte(c.y), Byte(c.z), Byte(c.w)}; }

using PixelSet = std::set<std::pair<int, int>>;  // (x, y) from the top left

// The pixels of a whole rectangle, corners included.
PixelSet Span(int x0, int y0, int x1, int y1);

// A target's pixels, read once, rows from the top.
class Pixels : public test_support::RgbaPixels {
 public:
  using RgbaPixels::RgbaPixels;
  // Every pixel whose colour is not `background`.
  PixelSet Changed(const Rgba& background) const;
  // A picture of the changed pixels ("#") for failure messages.
  std::string Map(const Rgba& background) const;
};

// Each test draws into a framebuffer of its own (kWidth x kHeight, one colour
// texture) cleared to kBackground, with the 2D state at its defaults.
class Draw2DTest : public testing::Test {
 protected:
  static constexpr int kWidth = 32;
  static constexpr int kHeight = 24;
  static inline const TVec4 kBackgroundColor{0.25f, 0.5f, 0.75f, 1.0f};

  void SetUp() override;
  void TearDown() override;

  // Makes a target of that size current and clears it to the background.
  void UseTarget(int width, int height);
  // Clears the whole current target to a colour, scissor or not.
  void Fill(const TVec4& color);
  // The current target's pixels.
  Pixels Read() const;
  Rgba Background() const { return ToRgba(kBackgroundColor); }

  Ref<TBuffer> target_;
};

// A texture whose texel (x, y), row 0 at the top, is argb(x, y); linear
// filtering, clamped.
Ref<TTexture> MakeTexture(int width, int height, std::uint32_t (*argb)(int x, int y), bool rectangle = false);

// A file below this process's fixture folder (made on first use, removed at
// the end), written with the given bytes.
std::string WriteFixture(const std::string& name, const void* data, std::size_t size);
inline std::string WriteFixture(const std::string& name, const std::string& text) {
  return WriteFixture(name, text.data(), text.size());
}

}  // namespace draw2d_test
