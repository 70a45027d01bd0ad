// The real engine behind the game's bound pointers, for the tests of the
// universe and the station level that need real models, physics and picks:
// libengine.so bound once per process (with the fixed clock, 16 ms a frame),
// a window, the engine's data and the game's archive registered; each test
// gets a world of its own and a GameState.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/game_state.h"

namespace swtest {

class RealEngineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The station level as the game sets it up: collision responses, the
  // scene scanned and typed, gravity, and the player's controller at the
  // start marker (which is freed).
  void LoadStationLevel();
  // One frame without drawing: a time sample, the world step, every NPC
  // update, the flip that moves the fixed clock on. The player stands still.
  void Frame();
  // The application time in seconds.
  static float Seconds();
  // Position of an entity, global.
  static sw::Vec3 Position(sw::Handle entity);
  static float HorizontalDistance(sw::Vec3 a, sw::Vec3 b);

  std::unique_ptr<sw::GameState> state = std::make_unique<sw::GameState>();
  sw::GameState& g = *state;
  sw::Handle world = nullptr;
  sw::Handle sceneRoot = nullptr;
};

}  // namespace swtest
