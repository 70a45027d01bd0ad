/*
 * Gives each terrain test its own log, a window, the engine's data and an open world, and stops
 * the test when no world opens; teardown closes the world, deletes the per-process temp folder and
 * drops the log. The helpers make terrains, read raw samples in x-fastest order, compare vectors
 * component by component and hand out file paths inside that folder.
 */
#include "terrain_fixture.h"

#include <unistd.h>

#include <filesystem>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "support/test_world.h"

namespace terrain_test {

namespace {
// Keyed by process id, so separate test processes never share files.
std::filesystem::path TempFolder() {
  return std::filesystem::temp_directory_path() / ("terrain-test-" + std::to_string(getpid()));
}
}  // namespace


void TerrainTest::SetUp() {
  log::SetMode(1);
  test_support::UseOwnLog("terrain");
  test_support::EnsureWindow();
  test_support::UseEngineData();
  world_ = test_support::OpenWorld();
  ASSERT_TRUE(world_) << "the physics or audio library did not load";
}

void TerrainTest::TearDown() {
  test_support::CloseWorld(world_);
  std::error_code ignored;
  // The error_code overload keeps a missing or undeletable folder from throwing during teardown.
  std::filesystem::remove_all(TempFolder(), ignored);
  test_support::RemoveOwnLog();
}

Ref<TTerrain> TerrainTest::Make(int resolution) {
  Ref<TTerrain> t = engine::CreateTerrain(resolution);
  // Uses EXPECT so the test continues; a null terrain is returned and each caller asserts on it.
  EXPECT_TRUE(t) << "resolution " << resolution << " refused";
  return t;
}

std::uint16_t TerrainTest::Sample(const TTerrain& t, int x, int y) {
  // Row-major with x fastest: (5, 9) on a 64 terrain is index 581.
  return t.Samples()[static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * t.resolution];
}

std::vector<std::uint16_t> TerrainTest::AllSamples(const TTerrain& t) {
  const std::size_t n = static_cast<std::size_t>(t.resolution) * static_cast<std::size_t>(t.resolution);
  return std::vector<std::uint16_t>(t.Samples(), t.Samples() + n);
}

void ExpectNear(const TVec3& actual, const TVec3& expected, float tolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << actual.ToString() << " vs " << expected.ToString();
  EXPECT_NEAR(actual.y, expected.y, tolerance) << actual.ToString() << " vs " << expected.ToString();
  EXPECT_NEAR(actual.z, expected.z, tolerance) << actual.ToString() << " vs " << expected.ToString();
}

std::string TempPath(const std::string& name) {
  // Recreated on every call, because each teardown removes the folder.
  std::filesystem::create_directories(TempFolder());
  return (TempFolder() / name).string();
}

}  // namespace terrain_test
