// Shared pieces of the scene tests: a current world made the way the host
// makes one (physics library beside the test, OpenAL on its null output),
// pivots, and comparisons of vectors and matrices.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/mat4.h"
#include "engine/core/object.h"
#include "engine/scene/pivot.h"
#include "engine/scene/world.h"
#include "engine/scene/world_commands.h"
#include "support/test_math.h"
#include "support/test_world.h"

namespace scene_test {

using namespace engine;
using test_support::ExpectNear;

// A new current world per test; freed and reclaimed afterwards.
class SceneTest : public testing::Test {
 protected:
  void SetUp() override {
    world_ = test_support::OpenWorld();
    ASSERT_TRUE(world_) << "the physics or audio library did not load";
  }
  void TearDown() override { test_support::CloseWorld(world_); }
  static Ref<TPivot> Pivot(TEntity* parent = nullptr) { return CreatePivot(parent); }

  Ref<TWorld> world_;
};



// The 16 floats of a matrix made of Euler angles, a scale and a position.
inline TMat4 Transform(TVec3 angles, TVec3 position, TVec3 scale = {1, 1, 1}) {
  return TMat4::FromTransRotScale(position, angles.ToQuat(), scale);
}

}  // namespace scene_test
