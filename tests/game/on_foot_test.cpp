/*
 * Tests the on-foot control and camera update against the fake engine from the game fixture. SetUp
 * gives the player a fake controller and flashlight, gives the game a camera, turns flight off,
 * and puts the pointer at 512,384, which the tests treat as the screen centre. Each test sets held
 * keys, the pointer or the object pointers, then calls sw::UpdateFootControl and/or
 * sw::UpdateFootCamera. It then checks the player state and what the fake recorded: controller
 * updates, pointer moves and counts of named engine calls.
 */
#include "game/on_foot.h"

#include <gtest/gtest.h>

#include <set>

#include "tests/game/game_fixture.h"

namespace {

using swtest::FakeObject;

using namespace swtest::keys;

class OnFoot : public swtest::GameTest {
 protected:
  void SetUp() override {
    controller = engine.Make("controller");
    camera = engine.Make("camera");
    flashlight = engine.Make("light");
    g.player.controller = controller;
    g.player.flashlight = flashlight;
    g.camera = camera;
    // With startFound false UpdateFootControl leaves controller, pointer and rotations alone, as
    // the start-marker test shows, so it is on here.
    g.player.startFound = true;
    g.flight = false;
    engine.mouseX = 512;
    engine.mouseY = 384;
  }
  FakeObject* controller = nullptr;
  FakeObject* camera = nullptr;
  FakeObject* flashlight = nullptr;
};

struct KeyCase {
  std::set<int> held;
  // The forward and strafe values expected for that set of held keys.
  float forward, strafe;
};

TEST_F(OnFoot, KeysGiveForwardAndStrafe) {
  // Each direction key gives 2, and shift multiplies by four to 8. Opposite keys cancel before the
  // multiplier, so W+S+D+Shift gives 0 forward and 8 strafe, and shift alone gives nothing.
  const KeyCase cases[] = {
      {{}, 0, 0},
      {{kW}, 2, 0},
      {{kS}, -2, 0},
      {{kW, kS}, 0, 0},  // they cancel
      {{kD}, 0, 2},
      {{kA}, 0, -2},
      {{kA, kD}, 0, 0},
      {{kShift}, 0, 0},  // running alone goes nowhere
      {{kW, kShift}, 8, 0},
      {{kS, kA, kShift}, -8, -8},
      {{kW, kS, kD, kShift}, 0, 8},
  };
  for (const auto& c : cases) {
    engine.keysDown = c.held;
    // Cleared per case so each call must add exactly one controller update.
    engine.controllerUpdates.clear();
    sw::UpdateFootControl(g);
    EXPECT_FLOAT_EQ(g.player.forward, c.forward);
    EXPECT_FLOAT_EQ(g.player.strafe, c.strafe);
    ASSERT_EQ(engine.controllerUpdates.size(), 1u);
    const auto& u = engine.controllerUpdates[0];
    EXPECT_EQ(u.controller, controller);
    EXPECT_FLOAT_EQ(u.move, c.forward);
    EXPECT_FLOAT_EQ(u.strafe, c.strafe);
    EXPECT_FLOAT_EQ(u.jump, 0);
    // The other controller inputs are fixed: no jump, acceleration 10000, 10 iterations and no
    // crouch.
    EXPECT_FLOAT_EQ(u.acceleration, 10000);
    EXPECT_EQ(u.iterations, 10);
    EXPECT_EQ(u.crouch, 0);
  }
}

// Worked numbers: an offset of (+60, -30) divided by 6 gives lookX 10 and lookY -5. A tenth of
// those is 1 and -0.5 degrees. The pitch becomes 0 + (-0.5) and the yaw becomes 90 - 1 = 89. The
// camera takes both, and the flashlight is checked for the pitch.
TEST_F(OnFoot, MouseOffsetTurnsTheViewAndIsRecentred) {
  g.cameraRotation = {0, 90, 0};
  engine.mouseX = 512 + 60;
  engine.mouseY = 384 - 30;
  sw::UpdateFootControl(g);
  // One sixth of the offset, then a tenth of that in degrees.
  EXPECT_FLOAT_EQ(g.player.lookX, 10);
  EXPECT_FLOAT_EQ(g.player.lookY, -5);
  EXPECT_FLOAT_EQ(g.cameraRotation.x, -0.5f);
  EXPECT_FLOAT_EQ(g.cameraRotation.y, 89);
  EXPECT_FLOAT_EQ(camera->rotation.y, 89);
  EXPECT_FLOAT_EQ(flashlight->rotation.x, -0.5f);
  ASSERT_EQ(engine.mouseMoves.size(), 1u);
  EXPECT_EQ(engine.mouseMoves[0], std::make_pair(512, 384));
  // The controller walks toward the view's yaw.
  EXPECT_FLOAT_EQ(engine.controllerUpdates.back().angle, 89);
  // Both buttons' hit counts are taken.
  EXPECT_EQ(engine.Count("MouseHit"), 2);
}

// For an odd 1023x767 screen the centre is 511,383, so integer halves are used and a pointer there
// gives zero offset.
TEST_F(OnFoot, ResolvesTheCentreWithWholePixels) {
  engine.width = 1023;
  engine.height = 767;
  engine.mouseX = 511;
  engine.mouseY = 383;
  sw::UpdateFootControl(g);
  EXPECT_FLOAT_EQ(g.player.lookX, 0);
  EXPECT_FLOAT_EQ(g.player.lookY, 0);
  EXPECT_EQ(engine.mouseMoves.back(), std::make_pair(511, 383));
}

// With the pointer at the centre each frame keeps five sixths of lookX: 60, 50, 41.67 and so on.
// After 205 frames it is below 1e-3.
TEST_F(OnFoot, LookEasesToAStopWithThePointerAtTheCentre) {
  g.player.lookX = 60;
  float before = g.player.lookX;
  for (int i = 0; i < 5; ++i) {
    sw::UpdateFootControl(g);
    EXPECT_NEAR(g.player.lookX, before * 5 / 6, 1e-4);
    before = g.player.lookX;
  }
  for (int i = 0; i < 200; ++i) sw::UpdateFootControl(g);
  EXPECT_NEAR(g.player.lookX, 0, 1e-3);
}

// Holding the pointer 600 below (then above) the centre every frame drives the pitch into its
// clamp at plus or minus kMaxLookPitch, which stays under 90.
TEST_F(OnFoot, PitchStopsShortOfStraightUpAndDown) {
  engine.mouseY = 384 + 600;  // far down, frame after frame
  for (int i = 0; i < 100; ++i) {
    engine.mouseY = 384 + 600;
    sw::UpdateFootControl(g);
  }
  EXPECT_FLOAT_EQ(g.cameraRotation.x, sw::kMaxLookPitch);
  EXPECT_LT(g.cameraRotation.x, 90);
  for (int i = 0; i < 200; ++i) {
    engine.mouseY = 384 - 600;
    sw::UpdateFootControl(g);
  }
  EXPECT_FLOAT_EQ(g.cameraRotation.x, -sw::kMaxLookPitch);
  EXPECT_FLOAT_EQ(camera->rotation.x, -sw::kMaxLookPitch);
}

// Without a start marker the control step does nothing at all. The camera step still follows the
// controller, so y is 0.5 + 1.5 = 2.
TEST_F(OnFoot, WithoutAStartMarkerNothingMovesButTheCameraFollows) {
  g.player.startFound = false;
  engine.keysDown = {kW};
  engine.mouseX = 900;
  sw::UpdateFootControl(g);
  EXPECT_TRUE(engine.controllerUpdates.empty());
  EXPECT_TRUE(engine.mouseMoves.empty());
  EXPECT_FALSE(engine.Called("RotateEntity"));
  EXPECT_FALSE(engine.Called("MouseHit"));
  controller->position = {4, 0.5f, -2};
  sw::UpdateFootCamera(g);
  EXPECT_FLOAT_EQ(camera->position.y, 2.0f);
  EXPECT_FLOAT_EQ(camera->position.x, 4);
}

// The eye sits 1.5 above the controller and the flashlight 1.4 above it, both at the controller's
// x and z.
TEST_F(OnFoot, CameraAtEyeHeightAndFlashlightJustBelow) {
  controller->position = {1, 2, 3};
  sw::UpdateFootCamera(g);
  EXPECT_FLOAT_EQ(camera->position.x, 1);
  EXPECT_FLOAT_EQ(camera->position.y, 3.5f);
  EXPECT_FLOAT_EQ(camera->position.z, 3);
  EXPECT_FLOAT_EQ(flashlight->position.y, 3.4f);
  EXPECT_FLOAT_EQ(flashlight->position.z, 3);
}

// With no controller or flashlight there is no controller update and no position read, and the
// only rotation is the camera's.
TEST_F(OnFoot, MissingObjectsAreSkipped) {
  g.player.flashlight = nullptr;
  g.player.controller = nullptr;
  engine.keysDown = {kW};
  engine.mouseX = 600;
  sw::UpdateFootControl(g);
  sw::UpdateFootCamera(g);
  EXPECT_TRUE(engine.controllerUpdates.empty());
  EXPECT_FALSE(engine.Called("EntityPosition"));
  EXPECT_EQ(engine.Count("RotateEntity"), 1);  // the camera only
}

}  // namespace
