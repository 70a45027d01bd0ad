// Shared pieces of the terrain drawing tests: a small framebuffer (two
// colour targets, as the geometry buffer's first two, and depth) current
// for each test, cameras above a terrain looking straight down, one frame of
// a camera as the world's render drives it, and the pixels read back with
// the first row at the top.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "engine/render/buffer.h"
#include "engine/render/camera.h"
#include "terrain_fixture.h"

namespace terrain_test {

struct Rgba {
  int r = 0, g = 0, b = 0, a = 0;
  friend bool operator==(const Rgba&, const Rgba&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Rgba& c) {
    return os << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
  }
};

// The bytes a colour becomes in an 8-bit target.
Rgba ToRgba(const TVec4& c);
bool Near(const Rgba& a, const Rgba& b, int tolerance = 2);

class Pixels {
 public:
  Pixels(int width, int height, std::vector<std::uint8_t> rgba);
  int Width() const { return width_; }
  int Height() const { return height_; }
  Rgba At(int x, int y) const;
  // How many pixels are near the colour.
  int Count(const Rgba& colour, int tolerance = 2) const;
  // A picture of the pixels near the colour ("#"), for failure messages.
  std::string Map(const Rgba& colour, int tolerance = 2) const;

 private:
  int width_, height_;
  std::vector<std::uint8_t> rgba_;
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
