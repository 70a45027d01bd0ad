// The emitter's fixed-step simulation with a seeded random source: staggered
// first spawns, the fade with its quadratic tail and its clamp, pausing,
// fire-once emitters that free themselves (two in one update), the box, the
// emitters without particles, velocities in the emitter's space, clinging
// to the ground, and the world update running the emitters once per step.
#include <gtest/gtest.h>

#include <cmath>

#include "emitter_fixture.h"
#include "engine/render/hooks.h"
#include "engine/scene/pivot.h"
#include "engine/scene/space_transform.h"
#include "engine/scene/world.h"

namespace emitter_test {
namespace {

using Simulation = EmitterTest;

// The step at which each particle is first shown, 0 for never (up to
// `steps` steps).
std::vector<int> FirstShownSteps(TEmitter& e, int steps) {
  std::vector<int> first;
  for (int s = 1; s <= steps; ++s) {
    e.Update();
    first.resize(static_cast<std::size_t>(e.Count()), 0);
    for (int i = 0; i < e.Count(); ++i)
      if (first[static_cast<std::size_t>(i)] == 0 && EmitterTest::Shown(e, i)) first[static_cast<std::size_t>(i)] = s;
  }
  return first;
}

TEST_F(Simulation, ParticlesFirstAppearOneAfterAnotherOverOneLifetime) {
  Ref<TEmitter> e = engine::CreateEmitter(10, 1000, nullptr, TEmitter::kContinuous, nullptr);
  const std::vector<int> first = FirstShownSteps(*e, 70);
  ASSERT_EQ(first.size(), 10u);
  for (int i = 0; i < 10; ++i) {
    // Particle i waits 100 * (10 - i) ms, shown at the first step past it.
    const float due = 100.0f * static_cast<float>(10 - i);
    const float shown = static_cast<float>(first[static_cast<std::size_t>(i)]) * TEmitter::kStepMs;
    EXPECT_GE(shown, due) << "particle " << i;
    EXPECT_LT(shown, due + TEmitter::kStepMs) << "particle " << i;
  }
  // From then on the ten keep each other company.
  Steps(*e, 70);
  EXPECT_GE(CountShown(*e), 9);
}

TEST_F(Simulation, ASingleParticleStartsAtOnceAndRespawnsEveryLifetime) {
  Ref<TEmitter> e = engine::CreateEmitter(1, 500, nullptr, TEmitter::kContinuous, nullptr);
  e->SetArea(TVec3{10, 10, 10});
  e->Update();
  ASSERT_EQ(e->Count(), 1);
  EXPECT_TRUE(Shown(*e, 0));
  const TVec3 first = Position(*e, 0);
  // 500 ms is 30 steps: the wrap, then a new spawn somewhere else.
  Steps(*e, 30);
  EXPECT_TRUE(Shown(*e, 0));
  EXPECT_NE(Position(*e, 0), first);
  EXPECT_LT(e->particleLife[0], 2 * TEmitter::kStepMs);
}

TEST_F(Simulation, TheLastTwentiethOfALifeFadesQuadratically) {
  Ref<TEmitter> e = engine::CreateEmitter(1, 1000, nullptr, TEmitter::kContinuous, nullptr);
  int tailSteps = 0;
  for (int s = 0; s < 120; ++s) {
    e->Update();
    const float life = e->particleLife[0];
    // The step that wrapped writes no fade; a new spawn starts transparent.
    if (life < 1.5f * TEmitter::kStepMs) continue;
    const float f = 1.0f - life / 1000.0f;
    const float expected = f < 0.05f ? f * (f / 0.05f) : f;
    EXPECT_NEAR(Alpha(*e, 0), static_cast<int>(expected * 255.0f), 1) << "at " << life << " ms";
    for (int k = 1; k < 4; ++k) EXPECT_EQ(Alpha(*e, 0, k), Alpha(*e, 0)) << "corner " << k;
    if (f < 0.04f && f * 255.0f >= 3.0f) {
      ++tailSteps;
      EXPECT_LT(Alpha(*e, 0), static_cast<int>(f * 255.0f)) << "below the straight fade at " << life << " ms";
    }
  }
  EXPECT_GT(tailSteps, 0);
}

struct FadeClampCase {
  const char* name;
  float colourAlpha;
  int waitingAlpha;  // particle 0 while it still waits for its spawn
  int spawnedAlpha;  // particle 9 one step after its spawn
};

class FadeClamp : public EmitterTest, public testing::WithParamInterface<FadeClampCase> {};

// The fade is clamped to 0 .. 1 before it becomes a byte: a waiting
// particle's negative age and a colour alpha outside 0 .. 1 would wrap.
TEST_P(FadeClamp, TheFadeByteNeverWraps) {
  const FadeClampCase& c = GetParam();
  Ref<TEmitter> e = engine::CreateEmitter(10, 1000, nullptr, TEmitter::kContinuous, nullptr);
  e->SetColorf(1, 1, 1, c.colourAlpha, 0);
  Steps(*e, 7);  // particle 9 spawned at step 6 (100 ms)
  ASSERT_TRUE(Shown(*e, 9));
  EXPECT_FALSE(Shown(*e, 0));
  EXPECT_EQ(Alpha(*e, 0), c.waitingAlpha);
  EXPECT_EQ(Alpha(*e, 9), c.spawnedAlpha);
}

const FadeClampCase kFadeClampCases[] = {
    {"Opaque", 1, 255, 250},
    {"Half", 0.5f, 240, 125},
    {"AboveOne", 2, 255, 255},
    {"Negative", -1, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Emitters, FadeClamp, testing::ValuesIn(kFadeClampCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Simulation, WithNoLivingParticleTheBoxIsThePointOfTheEmitter) {
  Ref<TEmitter> e = engine::CreateEmitter(10, 1000, nullptr, TEmitter::kContinuous, nullptr);
  e->SetPosition(TVec3{3, 4, 5}, 1);
  e->Update();  // none spawned yet
  EXPECT_EQ(CountShown(*e), 0);
  EXPECT_EQ(e->aabb, TAABB::FromCorners(3, 4, 5, 3, 4, 5));

  Steps(*e, 10);  // particle 9 lives now
  ASSERT_TRUE(Shown(*e, 9));
  const TVec3 p = Position(*e, 9);
  const float r = std::max(e->radius1, e->radius2);
  EXPECT_LE(e->aabb.x0, p.x - r + 1e-4f);
  EXPECT_GE(e->aabb.x1, p.x + r - 1e-4f);
  EXPECT_LE(e->aabb.y0, p.y - r + 1e-4f);
  EXPECT_GE(e->aabb.y1, p.y + r - 1e-4f);
}

class NoParticles : public EmitterTest, public testing::WithParamInterface<int> {};

// An intensity below 1 means no particles: nothing to simulate, a point box,
// nothing to draw (and no division by the count).
TEST_P(NoParticles, AnIntensityBelowOneHasNone) {
  Ref<TEmitter> e = engine::CreateEmitter(GetParam(), 1000, nullptr, TEmitter::kContinuous, nullptr);
  e->SetPosition(TVec3{0, 0, 4}, 1);
  Steps(*e, 5);
  EXPECT_EQ(e->Count(), 0);
  EXPECT_EQ(e->aabb, TAABB::FromCorners(0, 0, 4, 0, 0, 4));
  Ref<TCamera> camera = PlaceCamera({0, 0, 0});
  RenderFrame(*camera);
  EXPECT_EQ(e->surface->CountIndices(), 0);
  EXPECT_EQ(Read(0).CountOther(camera_render_test::kBackground), 0);
}

INSTANTIATE_TEST_SUITE_P(Emitters, NoParticles, testing::Values(0, -3));

TEST_F(Simulation, CatchUpRunsOneLifetime) {
  Ref<TEmitter> e = engine::CreateEmitter(10, 1000, nullptr, TEmitter::kContinuous, nullptr);
  e->CatchUp();
  EXPECT_EQ(CountShown(*e), 10);
}

TEST_F(Simulation, PausingEmptiesTheEmitterWithinALifetimeAndResumingRefillsIt) {
  Ref<TEmitter> e = engine::CreateEmitter(10, 1000, nullptr, TEmitter::kContinuous, nullptr);
  Steps(*e, 130);
  ASSERT_GE(CountShown(*e), 9);
  e->Pause();
  EXPECT_EQ(e->IsPaused(), 1);
  Steps(*e, 62);
  EXPECT_EQ(CountShown(*e), 0);
  e->Resume();
  EXPECT_EQ(e->IsPaused(), 0);
  Steps(*e, 62);
  EXPECT_GE(CountShown(*e), 9);
}

// ---- fire once ----------------------------------------------------------------------

TEST_F(Simulation, FireOnceShowsEveryParticleAtOnceAndIsGoneAfterOneLifetime) {
  Ref<TEmitter> e = engine::CreateEmitter(5, 1000, nullptr, TEmitter::kFireOnce, nullptr);
  e->Update();
  EXPECT_EQ(CountShown(*e), 5);
  // Fire-once corner tags are the corner alone.
  for (int i = 0; i < 5; ++i)
    for (int k = 0; k < 4; ++k) EXPECT_EQ(Tag(*e, i, k), static_cast<float>(k));
  Steps(*e, 58);
  EXPECT_EQ(e->valid, 1) << "59 steps are 983 ms";
  e->Update();
  EXPECT_EQ(e->valid, 0) << "60 steps are one lifetime";
  EXPECT_FALSE(world_->emitters->Contains(e.get()));
  EXPECT_FALSE(world_->entities->Contains(e.get()));
}

// Two fire-once emitters free themselves in the same update, ahead of a
// continuous one in the world's list: the walk still reaches it.
TEST_F(Simulation, EmittersThatFreeThemselvesDoNotBreakTheWalk) {
  Ref<TEmitter> steady = engine::CreateEmitter(10, 1000, nullptr, TEmitter::kContinuous, nullptr);
  // A long-lived one that becomes a child of `a`: freed with it, before the
  // walk reaches it.
  Ref<TEmitter> child = engine::CreateEmitter(3, 5000, nullptr, TEmitter::kFireOnce, nullptr);
  Ref<TEmitter> a = engine::CreateEmitter(3, 500, nullptr, TEmitter::kFireOnce, nullptr);
  Ref<TEmitter> b = engine::CreateEmitter(3, 500, nullptr, TEmitter::kFireOnce, nullptr);
  child->SetParent(a.get(), 0);
  ASSERT_EQ(world_->emitters->ValueAtIndex(0), b.get());
  ASSERT_EQ(world_->emitters->ValueAtIndex(1), a.get());
  ASSERT_EQ(world_->emitters->ValueAtIndex(2), child.get());
  for (int s = 0; s < 30; ++s) UpdateEmitters(*world_);
  EXPECT_EQ(a->valid, 0);
  EXPECT_EQ(b->valid, 0);
  EXPECT_EQ(child->valid, 0);
  EXPECT_EQ(world_->emitters->Count(), 1);
  // The continuous emitter took all 30 steps: its first particle has aged
  // by as much as the same emitter stepped on its own.
  Ref<TEmitter> alone = engine::CreateEmitter(10, 1000, nullptr, TEmitter::kContinuous, nullptr);
  Steps(*alone, 30);
  EXPECT_EQ(steady->particleLife, alone->particleLife);
}

TEST_F(Simulation, HiddenEmittersAreNotUpdated) {
  Ref<TEmitter> e = engine::CreateEmitter(4, 1000, nullptr, TEmitter::kContinuous, nullptr);
  e->Hide();
  UpdateEmitters(*world_);
  EXPECT_EQ(e->needsReset, 1);
  e->Show();
  UpdateEmitters(*world_);
  EXPECT_EQ(e->needsReset, 0);
}

TEST_F(Simulation, TheWorldUpdateRunsTheEmittersOncePerStep) {
  Ref<TEmitter> e = engine::CreateEmitter(1, 100000, nullptr, TEmitter::kContinuous, nullptr);
  world_->Update(1.0f);  // exactly one step
  ASSERT_EQ(e->Count(), 1);
  EXPECT_FLOAT_EQ(e->particleLife[0], TEmitter::kStepMs);
  world_->Update(3.0f);
  EXPECT_FLOAT_EQ(e->particleLife[0], 4 * TEmitter::kStepMs);
}

// ---- velocities and the ground ----------------------------------------------------------

struct VelocityCase {
  const char* name;
  int relative;
};

class SpawnVelocity : public EmitterTest, public testing::WithParamInterface<VelocityCase> {};

TEST_P(SpawnVelocity, FollowsTheEmittersAxisOnlyWhenRelative) {
  Ref<TEmitter> e = engine::CreateEmitter(1, 1000, nullptr, TEmitter::kContinuous, nullptr);
  e->SetRotationf(0, 90, 0, 1);
  e->SetVelocity(TVec3{0, 0, 2}, nullptr);
  e->SetWaver(0);
  e->relativeVelocity = GetParam().relative;
  e->Update();
  const TVec3 v{e->particleVelocity[0], e->particleVelocity[1], e->particleVelocity[2]};
  const TVec3 expected = GetParam().relative ? TFormVector({0, 0, 2}, e.get(), nullptr) : TVec3{0, 0, 2};
  test_support::ExpectNear(v, expected, 1e-4f);
  // One step of flight from the spawn point.
  const TVec3 moved = Position(*e, 0) - TVec3{e->particlePrevPosition[0], e->particlePrevPosition[1],
                                               e->particlePrevPosition[2]};
  test_support::ExpectNear(moved, expected.Scale(1.0f / 60.0f), 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Emitters, SpawnVelocity,
                         testing::Values(VelocityCase{"Relative", 1}, VelocityCase{"World", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Simulation, TheSpreadAddsARandomPartWithinItsBounds) {
  Ref<TEmitter> e = engine::CreateEmitter(50, 1000, nullptr, TEmitter::kFireOnce, nullptr);
  e->relativeVelocity = 0;
  const TVec3 spread{0.5f, 0, 0.25f};
  e->SetVelocity(TVec3{1, 0, 0}, &spread);
  e->SetWaver(0);
  e->Update();
  bool varied = false;
  for (int i = 0; i < e->Count(); ++i) {
    const float* v = &e->particleVelocity[static_cast<std::size_t>(i) * 3];
    EXPECT_GE(v[0], 0.5f);
    EXPECT_LE(v[0], 1.5f);
    EXPECT_EQ(v[1], 0);
    EXPECT_LE(std::abs(v[2]), 0.25f);
    varied = varied || v[0] != e->particleVelocity[0];
  }
  EXPECT_TRUE(varied);
}

TEST_F(Simulation, ParticlesClingingToTheGroundSitAboveIt) {
  // A stand-in terrain whose ground lies at y = 2.
  render::RenderHooks saved = render::Hooks();
  render::Hooks().terrain.elevation = [](TEntity&, float, float) { return 2.0f; };
  Ref<TPivot> ground = CreatePivot(nullptr);
  LinkRef link = world_->terrains->AddLast(ground.get());

  Ref<TEmitter> e = engine::CreateEmitter(5, 1000, nullptr, TEmitter::kFireOnce, nullptr);
  e->clingToGround = 1;
  e->SetRadius(0.2f, 0.4f);
  Steps(*e, 3);
  for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(Position(*e, i).y, 2.0f + 0.75f * 0.4f);

  link.Remove();
  render::Hooks() = saved;
}

}  // namespace
}  // namespace emitter_test
