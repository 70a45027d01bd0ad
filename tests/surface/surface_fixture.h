// Shared pieces of the surface tests: surfaces made from tables of points,
// the log lines written so far, and a small GL window for the drawing tests.
#pragma once

#include "support/test_log.h"

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/surface/surface.h"

namespace surface_test {

using engine::Ref;
using engine::TSurface;
using engine::TVec3;

// A surface with these positions (no other attributes) and triangles.
Ref<TSurface> MakeSurface(std::initializer_list<TVec3> points, std::initializer_list<std::array<int, 3>> triangles);

// The 24-vertex cube of side 2 around the origin: four vertices per face,
// each face two outward-facing triangles.
Ref<TSurface> MakeCube();

using test_support::LogCount;

void ExpectNear(const TVec3& actual, const TVec3& expected, float tolerance = 1e-5f);

// Every test gets its own log file and starts and ends with nothing pending.
class SurfaceTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

// Tests that need a current GL context: one small window for the process.
class SurfaceGLTest : public SurfaceTest {
 protected:
  void SetUp() override;
};

}  // namespace surface_test
