// Emitters through a camera: queued by the visibility walk and drawn by the
// camera's DrawMid (or from the depth-sorted records when the material asks
// for sorting), particles drawn back to front with an index list that is
// rebuilt, never grown, copies that draw their template's particles where
// they stand, and the particle program that must exist.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <set>

#include "emitter_fixture.h"
#include "engine/core/abstract_path.h"
#include "engine/material/material.h"
#include "engine/material/material_commands.h"
#include "engine/scene/world.h"
#include "include/engine.h"

namespace emitter_test {
namespace {

using camera_render_test::Image;
using camera_render_test::kBackground;
using camera_render_test::kSize;

class EmitterDrawTest : public EmitterTest {
 protected:
  // A still cloud of particles around the point, all of them shown.
  static Ref<TEmitter> Cloud(const TVec3& at, int count = 20, float radius = 0.4f) {
    Ref<TEmitter> e = engine::CreateEmitter(count, 4000, nullptr, TEmitter::kContinuous, nullptr);
    e->SetPosition(at, 1);
    e->SetVelocity(TVec3{0, 0, 0}, nullptr);
    e->SetWaver(0);
    e->SetArea(TVec3{1, 1, 1});
    e->SetRadius(radius, radius);
    e->CatchUp();
    return e;
  }
  // How many pixels in the columns x0 .. x1 are not background.
  static int CountIn(const Image& image, int x0, int x1) {
    int n = 0;
    for (int y = 0; y < image.Height(); ++y)
      for (int x = x0; x <= x1; ++x) n += image.At(x, y) == kBackground ? 0 : 1;
    return n;
  }
};

TEST_F(EmitterDrawTest, TheCameraQueuesAndDrawsAShownEmitter) {
  Ref<TEmitter> e = Cloud({0, 0, 5});
  Ref<TCamera> camera = PlaceCamera({0, 0, 0});
  RenderFrame(*camera);
  ASSERT_EQ(camera->EmitterDrawQueue.size(), 1u);
  EXPECT_EQ(camera->EmitterDrawQueue[0].get(), e.get());
  const Image drawn = Read(0);
  EXPECT_GT(drawn.CountOther(kBackground), 20) << drawn.Map(kBackground);
  // The sprites are centred on the particles, around the middle of the view.
  EXPECT_NE(drawn.At(kSize / 2, kSize / 2), kBackground) << drawn.Map(kBackground);

  e->Hide();
  RenderFrame(*camera);
  EXPECT_TRUE(camera->EmitterDrawQueue.empty());
  EXPECT_EQ(Read(0).CountOther(kBackground), 0);
}

TEST_F(EmitterDrawTest, ADepthSortedMaterialDrawsFromTheSortedRecords) {
  Ref<TEmitter> e = Cloud({0, 0, 5});
  Ref<TMaterial> sorted = engine::CreateMaterial();
  sorted->reference->zsort = 1;
  e->Paint(sorted.get(), 0);
  Ref<TCamera> camera = PlaceCamera({0, 0, 0});
  RenderFrame(*camera);
  EXPECT_TRUE(camera->EmitterDrawQueue.empty());
  ASSERT_TRUE(camera->zsortobjects);
  ASSERT_EQ(camera->zsortobjects->size(), 1u);
  EXPECT_EQ((*camera->zsortobjects->begin())->o.get(), e.get());
  EXPECT_GT(Read(0).CountOther(kBackground), 20);
}

// Sorting once per draw, by every view that draws the emitter, keeps one
// entry per particle corner.
TEST_F(EmitterDrawTest, TheIndexListStaysBoundedOverAHundredFrames) {
  Ref<TEmitter> e = Cloud({0, 0, 5}, 8);
  Ref<TCamera> camera = PlaceCamera({0, 0, 0});
  Ref<TCamera> other = PlaceCamera({3, 0, 0}, {0, -30, 0});
  for (int frame = 0; frame < 100; ++frame) {
    UpdateEmitters(*world_);
    RenderFrame(*camera);
    ASSERT_EQ(e->surface->CountIndices(), 4 * 8) << "frame " << frame;
    e->SortSurface(*other);
    ASSERT_EQ(e->surface->CountIndices(), 4 * 8) << "frame " << frame;
  }
}

TEST_F(EmitterDrawTest, ParticlesAreSortedFarthestFirst) {
  Ref<TEmitter> e = Cloud({0, 0, 0}, 30);
  e->SetArea(TVec3{10, 10, 10});
  e->Reset();
  e->CatchUp();
  Ref<TCamera> camera = PlaceCamera({0, 0, -20});
  e->Tween();
  e->SortSurface(*camera);
  ASSERT_EQ(e->surface->CountIndices(), 4 * 30);
  const ByteBlock& indices = e->surface->indicearray->data;
  std::set<int> seen;
  float last = 1e9f;
  for (int i = 0; i < 30; ++i) {
    const int particle = indices.PeekInt(static_cast<std::size_t>(i) * 16) / 4;
    for (int k = 0; k < 4; ++k)
      EXPECT_EQ(indices.PeekInt(static_cast<std::size_t>(i * 4 + k) * 4), particle * 4 + k);
    // The camera looks along +z from z = -20: depth is z + 20.
    const float depth = Position(*e, particle).z + 20;
    EXPECT_LE(depth, last + 1e-4f) << "entry " << i;
    last = depth;
    seen.insert(particle);
  }
  EXPECT_EQ(seen.size(), 30u);
}

// ---- copies ---------------------------------------------------------------------------

TEST_F(EmitterDrawTest, ACopySharesItsTemplatesSimulation) {
  Ref<TEmitter> original = Cloud({-2, 0, 6});
  Ref<TEntity> made = original->Copy(0);
  auto* copy = dynamic_cast<TEmitter*>(made.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->reference.get(), original.get());
  // A copy of the copy shares the same template.
  Ref<TEntity> again = copy->Copy(0);
  EXPECT_EQ(dynamic_cast<TEmitter&>(*again).reference.get(), original.get());

  copy->SetPosition(TVec3{2, 0, 6}, 1);
  copy->Update();
  EXPECT_EQ(copy->Count(), 0) << "a copy simulates nothing of its own";
  // Its box is the template's, carried along.
  EXPECT_NEAR(copy->aabb.cx, original->aabb.cx + 4, 1e-4f);
  EXPECT_NEAR(copy->aabb.w, original->aabb.w, 1e-4f);

  copy->Pause();
  EXPECT_EQ(original->paused, 1);
  EXPECT_EQ(copy->IsPaused(), 1);
  copy->Resume();
  EXPECT_EQ(original->IsPaused(), 0);
}

TEST_F(EmitterDrawTest, ACopyDrawsTheTemplatesParticlesWhereItStands) {
  Ref<TEmitter> original = Cloud({-2.5f, 0, 6});
  Ref<TEntity> copy = original->Copy(0);
  copy->SetPosition(TVec3{2.5f, 0, 6}, 1);
  Ref<TCamera> camera = PlaceCamera({0, 0, 0});
  UpdateEmitters(*world_);
  RenderFrame(*camera);
  const Image both = Read(0);
  EXPECT_GT(CountIn(both, 0, kSize / 2 - 4), 10) << both.Map(kBackground);
  EXPECT_GT(CountIn(both, kSize / 2 + 4, kSize - 1), 10) << both.Map(kBackground);

  // Without its template a copy draws nothing.
  original->Free();
  UpdateEmitters(*world_);
  RenderFrame(*camera);
  EXPECT_EQ(Read(0).CountOther(kBackground), 0);
}

// ---- the program ---------------------------------------------------------------------

TEST_F(EmitterDrawTest, AMissingParticleProgramIsAnEngineError) {
  // Each death runs in a fresh process, where no particle program was loaded.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        Ref<TEmitter> e = Cloud({0, 0, 5});
        Ref<TCamera> camera = PlaceCamera({0, 0, 0});
        paths::ClearAbstractPaths();
        ::RenderWorld(0);
        std::exit(0);
      },
      testing::ExitedWithCode(255), "Error: Particle shader does not exist\\.");
}

}  // namespace
}  // namespace emitter_test
