// Shared pieces of the terrain drawing tests: a small framebuffer (two
// colour targets, as the geometry buffer's first two, and depth) current
// for each test, cameras above a terrain looking straight down, one frame of
// a camera as the world's render drives it, and the pixels read back with
// the first row at the top.
#pragma once

#include <string>
#include <vector>

#include "engine/render/buffer.h"
#include "engine/render/camera.h"
#include "support/test_pixels.h"
#include "terrain_fixture.h"

namespace terrain_test {

using test_support::Near;
using test_support::Rgba;

// The bytes a colour becomes in an 8-bit target.
inline Rgba ToRgba(const TVec4& c) { return test_support::ToRgba(c.x, c.y, c.z, c.w); }

class Pixels : public test_support::RgbaPixels {
 public:
  using RgbaPixels::RgbaPixels;
  // How many pixels are near the colour.
  int Count(const Rgba& colour, int tolerance = 2) const;
  // A picture of the pixels near the colour ("#"), for failure messages.
  std::string Map(const Rgba& colour, int tolerance = 2) const;
};

class TerrainDrawTest : public TerrainTest {
 protected:
  static constexpr int kSize = 64;
  inline static const TVec4 kClear{0, 0, 0, 1};

  void SetUp() override;
  void TearDown() override;

  // A camera at (x, height, z) looking straight down (perspective, 90
  // degrees), clearing to kClear.
  Ref<TCamera> CameraAbove(float height, float x = 0, float z = 0);
  // One frame of the camera into the target with the render mask; the
  // camera's world becomes current.
  void Frame(TCamera& camera, int mask = TCamera::kRenderTerrain);
  // Colour target `slot` (0 albedo, 1 normal) of the framebuffer.
  Pixels Read(int slot = 0) const;
  // The depth buffer, rows from the top.
  std::vector<float> ReadDepth() const;
  // The texels of a colour texture's level 0, in texture order (row 0
  // first).
  static Pixels ReadTexture(TTexture& texture);

  Ref<TBuffer> target_;
};

}  // namespace terrain_test
