// Shared pieces of the frame and framework tests: a framework made in the
// test process on the shared small window, the frame drawn into a target of
// each test's own (or the window) under the fixed clock, and its pixels read
// back top row first.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>

#include "engine/core/object.h"
#include "engine/core/vec3.h"
#include "engine/core/vec4.h"
#include "engine/mesh/mesh.h"
#include "engine/render/buffer.h"
#include "engine/render/framework.h"
#include "engine/render/renderer.h"
#include "engine/texture/pixmap.h"

namespace renderer_test {

using namespace engine;

struct Rgb {
  int r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Rgb& c) {
    return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
  }
};

// The byte a colour component becomes in an 8-bit target.
inline int Byte(float v) { return static_cast<int>(v * 255.0f + 0.5f); }
inline Rgb ToRgb(const TVec4& c) { return {Byte(c.x), Byte(c.y), Byte(c.z)}; }
// Every component within `tolerance` steps.
inline bool Near(const Rgb& a, const Rgb& b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// The sum of the components' differences, and of the components.
inline int Distance(const Rgb& a, const Rgb& b) {
  return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}
inline int Sum(const Rgb& c) { return c.r + c.g + c.b; }

// The small target of most frame tests, and the background they clear to.
inline constexpr int kWidth = 64, kHeight = 48;
inline const TVec4 kBackground{0.2f, 0.4f, 0.6f, 1};

// A frame's pixels, top row first.
class Image {
 public:
  explicit Image(Ref<TPixmap> pixmap) : pixmap_(std::move(pixmap)) {}
  int Width() const { return pixmap_ ? pixmap_->width : 0; }
  int Height() const { return pixmap_ ? pixmap_->height : 0; }
  Rgb At(int x, int y) const;
  // The number of pixels farther than `tolerance` from the colour, and the
  // bounding rows of those pixels (-1 when there are none).
  int CountUnlike(const Rgb& color, int tolerance) const;
  int FirstRowUnlike(const Rgb& color, int tolerance) const;
  int LastRowUnlike(const Rgb& color, int tolerance) const;
  // A picture of the pixels unlike the colour ("#") for failure messages.
  std::string Map(const Rgb& color, int tolerance) const;
  bool operator==(const Image& other) const;

 private:
  Ref<TPixmap> pixmap_;
};

// Each test gets its own log, the shared window, the fixed clock, a new
// current framework, and the 2D state at its defaults; the frame goes into
// the current buffer (the window's unless a test uses a target).
class FrameTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A target of that size (colour only) becomes the current buffer.
  void UseTarget(int width, int height);
  // Frames without the statistics overlay on that background, into a
  // target of that size when one is given.
  void Plain(const TVec4& background, int width = 0, int height = 0);
  // A box of that colour and size centred at the point (the main camera
  // looks along +z from the origin).
  static Ref<TMesh> Box(const TVec3& at, const TVec4& color, const TVec3& size = {1, 1, 1});
  // One frame of the framework into the current buffer, read back.
  Image Frame();
  TRenderer& Renderer() { return *fw_->renderer; }
  TCamera& MainCamera() { return *fw_->main->camera; }

  Ref<TFramework> fw_;
  Ref<TBuffer> target_;
};

}  // namespace renderer_test
