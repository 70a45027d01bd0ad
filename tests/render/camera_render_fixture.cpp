/*
 * Implements the camera drawing test fixture. SetUp draws each test into a 64 by 64 framebuffer
 * with depth and two colour targets, made current before the test runs; TearDown makes the back
 * buffer current again and resets GL state. RenderFrame prepares the world as its render does,
 * then calls the camera's Render. Read copies a colour target into an Image, and Projected turns a
 * box into the pixel rectangle the tests compare pixels against.
 */
#include "camera_render_fixture.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/mesh/primitives.h"
#include "engine/render/render_startup.h"
#include "engine/render/triangle_counters.h"

namespace camera_render_test {

// Compares exactly, unlike Near, so a pixel off by one level still counts.
int Image::CountOther(const Rgba& background) const {
  int n = 0;
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) n += At(x, y) == background ? 0 : 1;
  return n;
}

// One text row per pixel row, so a failed check shows the shape that was drawn.
std::string Image::Map(const Rgba& background) const {
  std::string map;
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) map += At(x, y) == background ? '.' : '#';
    map += '\n';
  }
  return map;
}

void CameraRenderTest::SetUp() {
  CameraTest::SetUp();
  ASSERT_TRUE(render::RenderStarted());
  target_ = TBuffer::Create(kSize, kSize, kBufferDepth | kBufferColor0 | kBufferColor1);
  ASSERT_TRUE(target_) << LastBufferError();
  SetBuffer(target_.get());
  // Taking both triangle counters here means a test's later Take sees only its own frames.
  render::triangles::Take(render::triangles::kView);
  render::triangles::Take(render::triangles::kShadow);
}

void CameraRenderTest::TearDown() {
  // The back buffer is made current before target_ is released, so the released buffer is not left
  // current.
  SetBuffer(BackBuffer());
  target_.reset();
  // Debug outlines and blended surfaces change these states; putting them back keeps one test's
  // drawing from affecting the next.
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDisable(GL_BLEND);
  glColor4f(1, 1, 1, 1);
  CameraTest::TearDown();
}

Ref<TMesh> Cube(const TVec3& position, const TVec4& colour) {
  Ref<TMesh> cube = CreateCube(nullptr);
  cube->SetPosition(position, 1);
  cube->SetColorf(colour.x, colour.y, colour.z, colour.w, 0);
  return cube;
}

void CameraRenderTest::RenderFrame(TCamera& camera, int mask) {
  world_->UpdateOctree();
  world_->renderelements = mask;
  // Zeroed each frame, so tests read only this frame's counts.
  world_->MeshesDrawn = world_->BatchesDrawn = world_->BatchPassesDrawn = 0;
  world_->stats_entitiesdrawn = world_->stats_batchesdrawn = world_->stats_lightsdrawn = 0;
  ++world_->renderticks;
  camera.Render();
}

Image CameraRenderTest::Read(int slot) const {
  return Image(kSize, kSize, test_support::ReadColorAttachment(*target_, slot, kSize, kSize));
}

void CameraRenderTest::Projected(TCamera& camera, const TAABB& box, int& x0, int& y0, int& x1, int& y1) {
  float lx = 1e9f, ly = 1e9f, hx = -1e9f, hy = -1e9f;
  for (int c = 0; c < 8; ++c) {
    // Bits 0, 1 and 2 of c pick x, y and z; c = 5 gives (x1, y0, z1).
    const TVec3 corner{c & 1 ? box.x1 : box.x0, c & 2 ? box.y1 : box.y0, c & 4 ? box.z1 : box.z0};
    const TVec3 p = camera.FromWorld(corner);
    lx = std::min(lx, p.x), hx = std::max(hx, p.x);
    ly = std::min(ly, p.y), hy = std::max(hy, p.y);
  }
  // Pixel x covers x .. x + 1; its centre is inside when lx <= x + 0.5 < hx.
  x0 = static_cast<int>(std::ceil(lx - 0.5f));
  // With lx = 10.3 and hx = 20.7: x0 = ceil(9.8) = 10 and x1 = ceil(20.2) - 1 = 20. Pixel 20's
  // centre, 20.5, is below 20.7, so it is inside.
  x1 = static_cast<int>(std::ceil(hx - 0.5f)) - 1;
  y0 = static_cast<int>(std::ceil(ly - 0.5f));
  y1 = static_cast<int>(std::ceil(hy - 0.5f)) - 1;
}

}  // namespace camera_render_test
