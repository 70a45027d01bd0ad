// Shared pieces of the camera tests: a current world made as a host makes
// one, with the window's back buffer current, cameras placed by position
// and Euler angles, and comparisons with a tolerance.
#pragma once

#include <gtest/gtest.h>

#include "engine/core/mat4.h"
#include "engine/core/object.h"
#include "engine/core/vec3.h"
#include "engine/render/camera.h"
#include "engine/scene/world.h"
#include "support/test_math.h"

namespace camera_test {

using namespace engine;
using test_support::ExpectNear;

// Every test gets its own log, the shared window (64 by 64, with depth)
// with its back buffer current, and a new current world. The shader
// environment is told about no camera afterwards.
class CameraTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A camera of the world at `position`, turned by Euler angles (pitch,
  // yaw, roll); with no turn it looks along +z.
  static Ref<TCamera> PlaceCamera(const TVec3& position, const TVec3& angles = {0, 0, 0});
  // The size of the current buffer.
  static int TargetWidth();
  static int TargetHeight();

  Ref<TWorld> world_;
};



}  // namespace camera_test
