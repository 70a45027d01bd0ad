// Shared pieces of the camera drawing tests: a camera test whose frames go
// into a small framebuffer of two colour targets (as the geometry buffer's
// first two) and a depth texture, cubes placed and coloured, one frame of a
// camera drawn the way the world's render drives it, and the targets' pixels
// read back with the origin at the top left.
#pragma once

#include <string>

#include "camera_fixture.h"
#include "engine/material/material.h"
#include "engine/mesh/mesh.h"
#include "engine/render/buffer.h"
#include "support/test_pixels.h"

namespace camera_render_test {

using namespace engine;
using test_support::Near;
using test_support::Rgba;
using test_support::ToRgba;

// One colour target's pixels, rows from the top.
class Image : public test_support::RgbaPixels {
 public:
  using RgbaPixels::RgbaPixels;
  // How many pixels are not `background`.
  int CountOther(const Rgba& background) const;
  // A picture of the pixels that are not `background` ("#"), for messages.
  std::string Map(const Rgba& background) const;
};

// The side of the test target, and the camera's clear colour as the
// targets hold it.
constexpr int kSize = 64;
constexpr Rgba kBackground{0, 0, 0, 255};

// A cube of side 1 at the position, coloured (entity colour).
Ref<TMesh> Cube(const TVec3& position, const TVec4& colour = {1, 1, 1, 1});

class CameraRenderTest : public camera_test::CameraTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // One frame of the camera into the target: the octree brought up to date,
  // the world's render mask and counters set as the world's render sets
  // them, then the camera's Render.
  void RenderFrame(TCamera& camera, int mask = 0xB313);
  // Colour target `slot` of the framebuffer.
  Image Read(int slot = 0) const;
  // The pixel rectangle a box covers through the camera: the smallest and
  // largest pixel whose centre lies inside its projected corners.
  static void Projected(TCamera& camera, const TAABB& box, int& x0, int& y0, int& x1, int& y1);

  Ref<TBuffer> target_;
};

}  // namespace camera_render_test
