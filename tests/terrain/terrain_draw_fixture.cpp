/*
 * Implements the drawing fixture and its pixel helpers. SetUp builds on the terrain fixture by
 * making a kSize-square target with depth and two colour attachments current, and TearDown undoes
 * that and every piece of GL and engine state the tests touch before handing back to the terrain
 * fixture. Frame drives one camera render on its own world with a chosen mask and a fresh sector
 * count. Read, ReadDepth and ReadTexture bring the GPU's contents back as rows in a fixed order,
 * which Count and Map then test against a colour.
 */
#include "terrain_draw_fixture.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/material/shader_commands.h"
#include "engine/material/shader_environment.h"
#include "engine/render/render_startup.h"
#include "engine/terrain/terrain_commands.h"

namespace terrain_test {

// Each pixel is checked with Near at the given tolerance, so the result runs from 0 up to width
// times height.
int Pixels::Count(const Rgba& colour, int tolerance) const {
  int n = 0;
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) n += Near(At(x, y), colour, tolerance) ? 1 : 0;
  return n;
}

std::string Pixels::Map(const Rgba& colour, int tolerance) const {
  // The leading newline puts the picture on its own lines in a failure message; each row becomes
  // one line of '#' and '.', top row first.
  std::string map = "\n";
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) map += Near(At(x, y), colour, tolerance) ? '#' : '.';
    map += '\n';
  }
  return map;
}

void TerrainDrawTest::SetUp() {
  TerrainTest::SetUp();
  // A failed terrain set-up stops here, before any render state is touched.
  if (HasFatalFailure()) return;
  ASSERT_TRUE(render::RenderStarted());
  target_ = TBuffer::Create(kSize, kSize, kBufferDepth | kBufferColor0 | kBufferColor1);
  ASSERT_TRUE(target_) << LastBufferError();
  SetBuffer(target_.get());
}

void TerrainDrawTest::TearDown() {
  // The back buffer becomes current again before the target is released, so the engine is left
  // pointing at a live buffer.
  SetBuffer(BackBuffer());
  target_.reset();
  // Some tests raise the terrain detail, and the next test expects it back at 0.
  engine::TerrainDetail(0);
  SetShader(nullptr);
  // The tests that share this window expect OpenGL's defaults.
  glDisable(GL_ALPHA_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  ShaderEnv().hasCamera = false;
  SetCurrentCamera(nullptr);
  TerrainTest::TearDown();
}

Ref<TCamera> TerrainDrawTest::CameraAbove(float height, float x, float z) {
  Ref<TCamera> camera = CreateCamera(nullptr);
  camera->SetPosition({x, height, z}, 1);
  camera->SetRotation(TVec3{90, 0, 0}, 1);
  camera->SetViewRange(0.1f, 5000);
  camera->clscolor = kClear;
  return camera;
}

void TerrainDrawTest::Frame(TCamera& camera, int mask) {
  TWorld& w = *camera.world;
  TWorld::SetCurrent(&w);
  // The sector count is zeroed so that each frame's count stands alone, and the tick is advanced
  // so that the sectors queued in this frame record a new tick.
  w.renderelements = mask;
  w.TerrainSectorsDrawn = 0;
  ++w.renderticks;
  camera.Render();
}

Pixels TerrainDrawTest::Read(int slot) const {
  return Pixels(kSize, kSize, test_support::ReadColorAttachment(*target_, slot, kSize, kSize));
}

std::vector<float> TerrainDrawTest::ReadDepth() const {
  std::vector<float> bottomUp(static_cast<std::size_t>(kSize) * kSize);
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target_->framebuffer));
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, kSize, kSize, GL_DEPTH_COMPONENT, GL_FLOAT, bottomUp.data());
  // The target's own call sets its attachment state again after the raw framebuffer bind above.
  target_->SetColorAttachments();
  std::vector<float> rows(bottomUp.size());
  // glReadPixels returns the bottom row first, so row y here is read row kSize - 1 - y; with kSize
  // 64, row 0 comes from read row 63.
  for (int y = 0; y < kSize; ++y)
    std::copy_n(bottomUp.data() + static_cast<std::size_t>(kSize - 1 - y) * kSize, kSize,
                rows.data() + static_cast<std::size_t>(y) * kSize);
  return rows;
}

Pixels TerrainDrawTest::ReadTexture(TTexture& texture) {
  const int w = texture.Width(0), h = texture.Height(0);
  std::vector<std::uint8_t> texels(static_cast<std::size_t>(w) * h * 4);
  texture.Bind(0);
  // Alignment 1 matches the tightly packed w * h * 4 buffer; unlike ReadDepth, the rows are kept
  // in texture order and not flipped.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  return Pixels(w, h, std::move(texels));
}

}  // namespace terrain_test
