/*
 * Backs the RealEngineTest fixture with the real engine library. OpenEngine does the process-wide
 * set-up only once through a function-local static and keeps its failure text, so every later test
 * gets the same answer. SetUp binds again, makes a fresh world and takes a first time sample, and
 * TearDown frees that world and the collision settings. LoadStationLevel needs SetUp to have run
 * first; Frame and the position helpers then act on the loaded level.
 */
#include "tests/game/station_level_engine.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "game/binding.h"
#include "game/station_level.h"

namespace swtest {

namespace {

// Once per process: the fixed clock must be set before the library loads,
// and the window, the data folders and the archive stay for the whole run.
bool OpenEngine(std::string& why) {
  // Static so that later calls, which skip the lambda, still report why the first one failed.
  static std::string failure;
  static const bool opened = [] {
    // The 0 keeps any value already set in the environment.
    setenv("THORNBEAM_FIXED_STEP_MS", "16", 0);
    if (!sw::BindEngineFrom(STARWHARF_ENGINE_LIBRARY)) {
      failure = "libengine.so did not bind";
      return false;
    }
    sw::RegisterAbstractPath(STARWHARF_DATA_DIR);
    sw::RegisterAbstractPath(STARWHARF_GENERATED_DATA_DIR);
    sw::RegisterAbstractPath(STARWHARF_RUN_DIR);
    sw::SetZipStreamPassword(STARWHARF_RUN_DIR "/resource.pak", STARWHARF_ARCHIVE_PASSWORD);
    if (!sw::Graphics(1024, 768, 0, 60, ENGINE_GRAPHICS_BACK_BUFFER | ENGINE_GRAPHICS_DEPTH_BUFFER)) {
      failure = "no display for the game window";
      return false;
    }
    return true;
  }();
  why = failure;
  return opened;
}

}  // namespace

void RealEngineTest::SetUp() {
  std::string why;
  ASSERT_TRUE(OpenEngine(why)) << why;
  // Tests on the fake engine clear the pointers when they end: bind again.
  ASSERT_TRUE(sw::BindEngineFrom(STARWHARF_ENGINE_LIBRARY));
  world = sw::CreateWorld();
  ASSERT_NE(world, nullptr) << "the physics or audio library did not load";
  sw::UpdateAppTime();
}

void RealEngineTest::TearDown() {
  if (world) sw::FreeWorld(world);
  world = nullptr;
  sw::ClearCollisions();
}

void RealEngineTest::LoadStationLevel() {
  // Character bodies collide with other characters and with the scene.
  sw::Collisions(sw::kCollisionCharacter, sw::kCollisionCharacter, 1);
  sw::Collisions(sw::kCollisionCharacter, sw::kCollisionScene, 1);
  sceneRoot = sw::LoadScene("abstract::station004.zne");
  ASSERT_NE(sceneRoot, nullptr);
  sw::ScanStationScene(g, sceneRoot);
  sw::EntityType(sceneRoot, sw::kCollisionScene, 1);
  const sw::Vec3 gravity{0, -20, 0};
  sw::SetWorldGravity(gravity.data());
  sw::PlayerState& p = g.player;
  p.controller = sw::CreateController(1.5f, 0.3f, 0.3f, 45, 0);
  ASSERT_NE(p.controller, nullptr);
  sw::EntityType(p.controller, sw::kCollisionCharacter, 0);
  sw::SetBodyMass(p.controller, 50);
  // The scan must have found the start marker, or the controller would have nowhere to go.
  ASSERT_NE(p.startMarker, nullptr);
  sw::Vec3 at;
  sw::EntityPosition(p.startMarker, at.data(), 0);
  sw::PositionEntity(p.controller, at.data(), 0);
  // The marker is freed once it has been used, so it no longer appears among the scene's children.
  sw::FreeEntity(p.startMarker);
}

void RealEngineTest::Frame() {
  // The player stands: the on-foot control's input with no key held.
  sw::UpdateController(g.player.controller, 0, 0, 0, 0, 10000, 10, 0);
  sw::UpdateAppTime();
  sw::UpdateWorld(sw::AppSpeed());
  // Only the first npcCount slots are updated; the rest stay untouched.
  for (int i = 0; i < g.npcCount; ++i) sw::UpdateNpc(g, g.npcs[static_cast<size_t>(i)]);
  sw::Flip(0);
}

// AppTime counts milliseconds, so dividing by 1000 gives seconds.
float RealEngineTest::Seconds() { return sw::AppTime() / 1000; }

sw::Vec3 RealEngineTest::Position(sw::Handle entity) {
  sw::Vec3 p;
  sw::EntityPosition(entity, p.data(), 1);
  return p;
}

// Only x and z count, so a difference in height does not change the distance.
float RealEngineTest::HorizontalDistance(sw::Vec3 a, sw::Vec3 b) {
  return std::hypot(a.x - b.x, a.z - b.z);
}

}  // namespace swtest
