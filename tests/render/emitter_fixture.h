// Shared pieces of the emitter tests: the camera test's world, window and
// target with the particles' random source seeded, and readers of what an
// emitter's surface holds for particle i (corner 0 unless said).
#pragma once

#include <cstdint>

#include "camera_render_fixture.h"
#include "engine/render/emitter.h"
#include "engine/surface/surface.h"

namespace emitter_test {

using namespace engine;
using camera_render_test::CameraRenderTest;

class EmitterTest : public CameraRenderTest {
 public:

  static void Steps(TEmitter& e, int n) {
    for (int i = 0; i < n && e.valid; ++i) e.Update();
  }
  // The corner tag (the position's w) of corner k.
  static float Tag(const TEmitter& e, int i, int k = 0) {
    return e.surface->vertexarray->data.PeekFloat((static_cast<std::size_t>(i) * 4 + k) * 16 + 12);
  }
  static bool Shown(const TEmitter& e, int i) { return Tag(e, i) >= 0; }
  static int CountShown(const TEmitter& e) {
    int n = 0;
    for (int i = 0; i < e.Count(); ++i) n += Shown(e, i) ? 1 : 0;
    return n;
  }
  // The alpha byte of corner k's colour.
  static int Alpha(const TEmitter& e, int i, int k = 0) {
    return e.surface->colorarray->data.PeekByte((static_cast<std::size_t>(i) * 4 + k) * 4 + 3);
  }
  static TVec3 Position(const TEmitter& e, int i) {
    const float* p = &e.particleNextPosition[static_cast<std::size_t>(i) * 3];
    return {p[0], p[1], p[2]};
  }

 protected:
  void SetUp() override {
    CameraRenderTest::SetUp();
    render::SeedParticleRandom(20240611);
  }
};

}  // namespace emitter_test
