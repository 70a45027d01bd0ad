// Shared pieces of the terrain tests: a window and a current world per test,
// terrains made through the command, sample access and vector comparisons.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/world.h"
#include "engine/terrain/terrain.h"
#include "engine/terrain/terrain_commands.h"
#include "support/test_log.h"

namespace terrain_test {

using namespace engine;
using test_support::LogCount;

// A window (the maps need a GL context), the engine's data folder and a
// current world per test; freed and reclaimed afterwards.
class TerrainTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A terrain made by CreateTerrain; a test failure when it is refused.
  Ref<TTerrain> Make(int resolution);
  // The raw sample (x, y).
  static std::uint16_t Sample(const TTerrain& t, int x, int y);
  static std::vector<std::uint16_t> AllSamples(const TTerrain& t);

  Ref<TWorld> world_;
};

void ExpectNear(const TVec3& actual, const TVec3& expected, float tolerance = 1e-4f);

// A file path below this process's own folder for the test.
std::string TempPath(const std::string& name);

}  // namespace terrain_test
