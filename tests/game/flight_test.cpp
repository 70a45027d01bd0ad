// Flight control and steering: throttle, speed cap and boost, the mouse
// steering and its smoothing, the first flight frame, steering to a point,
// express travel and the autopilot step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "game/flight.h"
#include "tests/game/flight_support.h"

namespace swtest {
namespace {

using namespace keys;

// True only when no component is NaN or infinite, so it catches steering that divides by zero.
bool Finite(const sw::Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// ---- the ship and the first flight frame

TEST_F(FlightTest, FirstFlightFrameMakesTheShipAtTheCameraAndHandsTheEngineNoZero) {
  camera->position = {3, 4, 5};
  camera->rotation = {0, 90, 0};
  sw::FlightControl(g);
  // The streamed front() is only evaluated when the expectation fails, that is when the list is
  // not empty.
  EXPECT_TRUE(fakes.nullHandles.empty()) << fakes.nullHandles.front();
  FakeObject* ship = FakeEngine::Of(g.ship.shipEntity);
  ASSERT_NE(ship, nullptr);
  EXPECT_FLOAT_EQ(ship->position.x, 3);
  EXPECT_FLOAT_EQ(ship->position.z, 5);
  EXPECT_FLOAT_EQ(ship->rotation.y, 90);
  for (sw::Handle e : g.ship.exhaustEmitters) EXPECT_NE(e, nullptr);
  for (const sw::WeaponMount& m : g.ship.weaponMounts) {
    ASSERT_NE(m.emitter, nullptr);
    // Each beam emitter starts paused until a weapon fires through its mount.
    EXPECT_TRUE(fakes.paused[m.emitter]) << "a beam waits for its weapon";
  }
  EXPECT_NE(g.ship.laserSource, nullptr);
  EXPECT_EQ(g.ship.cockpitEntity, nullptr) << "the content has no cockpit";
  // Nothing moved and nothing became NaN: both offsets were 0 with smoothing 0.
  EXPECT_EQ(g.ship.steeringOffsetX, 0);
  EXPECT_EQ(g.ship.steeringOffsetY, 0);
  EXPECT_TRUE(Finite(ship->position));
  EXPECT_TRUE(Finite(camera->position));
  EXPECT_TRUE(Finite(camera->rotation));
  // A second pass makes nothing more.
  const int pivots = engine.Count("CreatePivot");
  sw::FlightControl(g);
  EXPECT_EQ(engine.Count("CreatePivot"), pivots);
}

TEST_F(FlightTest, WithoutAShipFlightDoesNothingToTheEngine) {
  // CreatePivot is made to fail, so no ship can be made. Then, even with W and button 1 held,
  // three passes must call nothing and log no null handle.
  sw::CreatePivot = [](void*) -> void* { return nullptr; };
  engine.Press(kW);
  engine.mouseDown.insert(1);
  engine.mouseX = 900;
  g.ship.cockpitEntity = nullptr;
  for (int i = 0; i < 3; ++i) sw::FlightControl(g);
  EXPECT_EQ(g.ship.shipEntity, nullptr);
  EXPECT_TRUE(fakes.nullHandles.empty()) << fakes.nullHandles.front();
  EXPECT_FALSE(engine.Called("PositionEntity"));
  EXPECT_FALSE(engine.Called("CreateEmitter")) << "no parts without the ship";
}

TEST_F(FlightTest, AFreedShipIsMadeAgain) {
  FakeObject* first = MakeShip();
  // Marking the fake freed makes the next pass build a new ship.
  first->freed = true;
  sw::FlightControl(g);
  EXPECT_NE(FakeEngine::Of(g.ship.shipEntity), first);
  EXPECT_FALSE(FakeEngine::Of(g.ship.shipEntity)->freed);
}

// ---- throttle

struct ThrottleCase {
  // Each set holds the keys pressed during one FlightControl pass.
  const char* name;
  std::vector<std::set<int>> keys;  // keys held in each pass
  bool boost;
  float speed, acceleration;
};

// Lets gtest print a case by its name instead of its bytes.
void PrintTo(const ThrottleCase& c, std::ostream* os) { *os << c.name; }

class ThrottleTest : public FlightTest, public ::testing::WithParamInterface<ThrottleCase> {};

TEST_P(ThrottleTest, SpeedAccelerationAndDistanceFlown) {
  const ThrottleCase& c = GetParam();
  FakeObject* ship = MakeShip();
  g.boost = c.boost;
  float flown = 0;
  for (const std::set<int>& held : c.keys) {
    engine.keysDown = held;
    sw::FlightControl(g);
    // Each pass moves the ship by the speed after the update, or ten times that under boost.
    flown += g.ship.speed * (c.boost ? 10.0f : 1.0f);
  }
  EXPECT_NEAR(g.ship.speed, c.speed, 1e-6);
  EXPECT_NEAR(g.ship.acceleration, c.acceleration, 1e-5);
  // The ship flies straight ahead along its own z; the boost moves it ten
  // times as far while the stored speed stays.
  EXPECT_NEAR(ship->position.z, flown, 1e-4 * std::max(1.0f, flown));
  EXPECT_NEAR(ship->position.x, 0, 1e-6);
  EXPECT_NEAR(camera->position.z, ship->position.z, 1e-6) << "the camera rides with the ship";
}

// Repeat gives n passes with the same keys, and Then joins two key sequences.
std::vector<std::set<int>> Repeat(std::set<int> keys, int n) { return std::vector<std::set<int>>(n, keys); }
std::vector<std::set<int>> Then(std::vector<std::set<int>> a, const std::vector<std::set<int>>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// One W gives acceleration 0.0005 and speed 0.0005. Each further held pass adds 0.0001 to the
// acceleration before it is added to the speed, so two passes give 0.0011. After 200 passes the
// speed is capped at 0.25. Releasing zeroes the acceleration but keeps the speed. Braking after
// three W raises the acceleration to 0.0008 and takes the speed from 0.0018 to 0.0010, and no case
// ends below 0.
INSTANTIATE_TEST_SUITE_P(
    Flight, ThrottleTest,
    ::testing::Values(ThrottleCase{"OneW", Repeat({kW}, 1), false, 0.0005f, 0.0005f},
                      ThrottleCase{"TwoW", Repeat({kW}, 2), false, 0.0011f, 0.0006f},
                      ThrottleCase{"ThreeW", Repeat({kW}, 3), false, 0.0018f, 0.0007f},
                      ThrottleCase{"SAtRest", Repeat({kS}, 3), false, 0, 0.0007f},
                      ThrottleCase{"Capped", Repeat({kW}, 200), false, 0.25f, 0.0005f + 199 * 0.0001f},
                      ThrottleCase{"ReleaseKeepsSpeed", Then(Repeat({kW}, 3), Repeat({}, 4)), false, 0.0018f, 0},
                      ThrottleCase{"BrakeAfterRamp", Then(Repeat({kW}, 3), Repeat({kS}, 1)), false, 0.0010f,
                                   0.0008f},
                      ThrottleCase{"BothKeys", Repeat({kW, kS}, 1), false, 0, 0.0006f},
                      ThrottleCase{"Boost", Repeat({kW}, 3), true, 0.0018f, 0.0007f}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- steering

TEST_F(FlightTest, SteeringFollowsTheMouseEasedByTheSmoothing) {
  FakeObject* ship = MakeShip();
  sw::Handle cockpit = engine.Make("entity");
  g.ship.cockpitEntity = cockpit;
  g.ship.cockpitBaseRotation = {1, 2, 3};
  // Smoothing 2 by two presses of 1, then 1 again with left Shift.
  engine.Hit(kOne);
  sw::FlightControl(g);
  engine.Hit(kOne);
  sw::FlightControl(g);
  engine.Hit(kOne);
  engine.keysDown = {kShift};
  sw::FlightControl(g);
  engine.keysDown.clear();
  EXPECT_EQ(g.ship.steeringSmoothing, 1);
  engine.Hit(kOne);
  sw::FlightControl(g);
  ASSERT_EQ(g.ship.steeringSmoothing, 2);

  // The mouse is 100 right of and 60 above the 512, 384 centre. With smoothing 2 the offsets cover
  // half of that: 50 and -30. The ship turns by offset / 150, yaw with the sign flipped, and the
  // cockpit tilts from its base rotation.
  engine.mouseDown.insert(1);
  engine.mouseX = 512 + 100;
  engine.mouseY = 384 - 60;
  sw::FlightControl(g);
  EXPECT_FLOAT_EQ(g.ship.steeringOffsetX, 50);
  EXPECT_FLOAT_EQ(g.ship.steeringOffsetY, -30);
  EXPECT_FLOAT_EQ(ship->rotation.x, -30.0f / 150);
  EXPECT_FLOAT_EQ(ship->rotation.y, -50.0f / 150);
  EXPECT_FLOAT_EQ(FakeEngine::Of(cockpit)->rotation.x, 1 + 5.0f);
  EXPECT_FLOAT_EQ(FakeEngine::Of(cockpit)->rotation.y, 2 + 3.0f);
  EXPECT_FLOAT_EQ(FakeEngine::Of(cockpit)->rotation.z, 3);
  sw::FlightControl(g);
  // The second pass covers half of what remains: 50 + (100 - 50) / 2 = 75.
  EXPECT_FLOAT_EQ(g.ship.steeringOffsetX, 75);

  // Released: the offsets relax toward 0 with half the smoothing (one
  // division: at once) and the ship no longer turns.
  engine.mouseDown.clear();
  const float yaw = ship->rotation.y;
  sw::FlightControl(g);
  EXPECT_EQ(g.ship.steeringOffsetX, 0);
  EXPECT_FLOAT_EQ(ship->rotation.y, yaw);
}

TEST_F(FlightTest, RelaxingEasesOverSeveralFramesWithLargerSmoothing) {
  MakeShip();
  // Traced: 100 - 100 / 4 = 75, then 75 - 75 / 4 = 56.25.
  g.ship.steeringSmoothing = 8;  // relaxing divides by 4
  g.ship.steeringOffsetX = 100;
  sw::FlightControl(g);
  EXPECT_FLOAT_EQ(g.ship.steeringOffsetX, 75);
  sw::FlightControl(g);
  EXPECT_FLOAT_EQ(g.ship.steeringOffsetX, 56.25f);
}

TEST_F(FlightTest, SpaceLatchesMouseSteeringWithoutAButton) {
  FakeObject* ship = MakeShip();
  engine.mouseX = 512 + 150;
  engine.mouseY = 384;
  engine.Hit(kSpace);
  sw::FlightControl(g);
  EXPECT_TRUE(g.ship.mouseSteeringLatched);
  EXPECT_FLOAT_EQ(g.ship.steeringOffsetX, 150) << "smoothing 0 follows at once";
  // A yaw of -1 is -150 / 150, with no button held.
  EXPECT_FLOAT_EQ(ship->rotation.y, -1);
  engine.Hit(kSpace);
  sw::FlightControl(g);
  EXPECT_FALSE(g.ship.mouseSteeringLatched);
  EXPECT_EQ(g.ship.steeringOffsetX, 0);
}

TEST_F(FlightTest, NegativeSmoothingFollowsAtOnceAndStaysFinite) {
  MakeShip();
  // Negative smoothing follows like 0, so the offset lands on 700 - 512 = 188 and stays there for
  // all 500 passes.
  g.ship.steeringSmoothing = -3;
  engine.mouseDown.insert(1);
  engine.mouseX = 700;
  for (int i = 0; i < 500; ++i) sw::FlightControl(g);
  EXPECT_FLOAT_EQ(g.ship.steeringOffsetX, 700 - 512);
  EXPECT_TRUE(Finite(FakeEngine::Of(g.ship.shipEntity)->rotation));
}

// ---- exhausts

TEST_F(FlightTest, ExhaustsSitBehindTheNozzlesAtLowSpeed) {
  MakeShip();
  g.ship.speed = 0.25f;
  sw::FlightControl(g);
  // At this speed the four emitters sit at plus or minus 0.75 in x and y, and 2 in z, each taking
  // one SetEmitterVelocity call.
  const float expected[4][3] = {{0.75f, -0.75f, 2}, {-0.75f, -0.75f, 2}, {0.75f, 0.75f, 2}, {-0.75f, 0.75f, 2}};
  for (int i = 0; i < 4; ++i) {
    FakeObject* e = FakeEngine::Of(g.ship.exhaustEmitters[static_cast<size_t>(i)]);
    EXPECT_FLOAT_EQ(e->position.x, expected[i][0]);
    EXPECT_FLOAT_EQ(e->position.y, expected[i][1]);
    EXPECT_FLOAT_EQ(e->position.z, expected[i][2]);
  }
  EXPECT_EQ(engine.Count("SetEmitterVelocity"), 4);
}

// ---- steering to a point

struct SteerCase {
  const char* name;
  sw::Vec3 point;
  float shipPitch;
  float pitchTurn, yawTurn;
  bool reached;
};

void PrintTo(const SteerCase& c, std::ostream* os) { *os << c.name; }

class SteerTest : public FlightTest, public ::testing::WithParamInterface<SteerCase> {};

TEST_P(SteerTest, TurnsAtMostOneDegreePerAxisAndReportsReachedFromBefore) {
  const SteerCase& c = GetParam();
  FakeObject* ship = MakeShip();
  ship->rotation = {c.shipPitch, 0, 0};
  engine.appSpeed = 1;
  // The ship turns a nose offset of (0, 0, 0.5) toward the point with a reach distance of 7.5.
  // appSpeed 1 keeps the per-pass limit at one degree.
  const bool reached = sw::SteerToPoint(g, sw::Vec3{0, 0, 0.5f}, c.point, 7.5f);
  EXPECT_EQ(reached, c.reached);
  EXPECT_TRUE(Finite(ship->rotation));
  EXPECT_TRUE(Finite(ship->position));
  EXPECT_NEAR(ship->rotation.x - c.shipPitch, c.pitchTurn, 1e-5);
  EXPECT_NEAR(ship->rotation.y, c.yawTurn, 1e-5);
}

// Slightly below: 0.1 off at 50 ahead is about 0.002 rad, or 0.1146 degrees. That is under the
// one-degree cap, so the whole angle is turned. A point behind levels the pitch by at most one
// degree. A point near or at the ship is reached, and nothing turns.
INSTANTIATE_TEST_SUITE_P(
    Flight, SteerTest,
    ::testing::Values(SteerCase{"Ahead", {0, 0, 50}, 0, 0, 0, false},
                      SteerCase{"AheadNear", {0, 0, 5}, 0, 0, 0, true},
                      SteerCase{"Right", {50, 0, 50}, 0, 0, -1, false},
                      SteerCase{"Left", {-50, 0, 50}, 0, 0, 1, false},
                      SteerCase{"Above", {0, 50, 50}, 0, -1, 0, false},
                      SteerCase{"SlightlyBelow", {0, -0.1f, 50}, 0, 0.1145916f, 0, false},
                      SteerCase{"BehindLevelsOut", {0, 0, -50}, 10, -1, 0, false},
                      SteerCase{"BehindNearlyLevel", {0, 0, -50}, -0.25f, 0.25f, 0, false},
                      SteerCase{"AtTheShip", {0, 0, 0}, 0, 0, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FlightTest, SteeringAtTheShipsOwnPositionGivesNoNaN) {
  FakeObject* ship = MakeShip();
  ship->position = {10, 20, 30};
  // Five passes aimed at the ship's own position must neither move the ship nor make its rotation
  // NaN.
  for (int i = 0; i < 5; ++i) sw::SteerToPoint(g, sw::Vec3{}, sw::Vec3{10, 20, 30}, 7.5f);
  EXPECT_TRUE(Finite(ship->rotation));
  EXPECT_FLOAT_EQ(ship->position.x, 10);
}

struct AngleCase {
  sw::Vec3 u, v;
  float angle;
};

TEST(VectorAngle, TableOfVectors) {
  const float pi = std::numbers::pi_v<float>;
  const float nan = std::nanf("");
  // The angle is in radians. Zero-length or NaN input gives 0 rather than NaN.
  const AngleCase cases[] = {
      {{1, 0, 0}, {0, 1, 0}, pi / 2},
      {{0, 0, 1}, {0, 0, 100}, 0},
      {{0.1f, 0.1f, 0.1f}, {0.3f, 0.3f, 0.3f}, 0},  // cosine rounds past 1
      {{0, 0, -3}, {0, 0, 100}, pi},
      {{0, 0, 0}, {0, 0, 100}, 0},
      {{0, 0, 0}, {0, 0, 0}, 0},
      {{nan, 0, 1}, {0, 0, 1}, 0},
  };
  for (const AngleCase& c : cases) {
    const float a = sw::VectorAngle(c.u, c.v);
    EXPECT_FALSE(std::isnan(a));
    EXPECT_NEAR(a, c.angle, 2e-3) << c.u.x << "," << c.u.y << "," << c.u.z;
  }
}

// ---- express travel

TEST_F(FlightTest, ExpressTravelFliesAtFourUntilTheRingIsPassed) {
  FakeObject* ship = MakeShip();
  // The ring sits 10 ahead. The offset of 40, W and the far mouse all check that express travel
  // ignores the controls.
  StartExpressTravel(10);
  g.ship.steeringOffsetX = 40;
  // Mouse and throttle have no say.
  engine.keysDown = {kW};
  engine.mouseDown.insert(1);
  engine.mouseX = 1000;
  std::vector<float> speeds;
  for (int i = 0; i < 5 && g.ship.expressTravel; ++i) {
    sw::FlightControl(g);
    speeds.push_back(g.ship.speed);
    EXPECT_EQ(g.ship.steeringOffsetX, 0);
  }
  EXPECT_FALSE(g.ship.expressTravel);
  // The ship moves 4 per pass, to 4, 8, 12 and 16. The fifth pass ends the travel without moving,
  // sets the speed to 0 and resets the last distance to 1000000.
  EXPECT_EQ(speeds, (std::vector<float>{4, 4, 4, 4, 0}));
  EXPECT_EQ(g.ship.expressLastDistance, 1000000);
  EXPECT_FLOAT_EQ(ship->position.z, 16) << "the passing pass does not move";
  EXPECT_EQ(g.ship.acceleration, 0) << "W was not read";
}

TEST_F(FlightTest, ExpressTravelEndsWhenItsRingIsFreed) {
  FakeObject* ship = MakeShip();
  FakeObject* ring = StartExpressTravel(400);
  sw::FlightControl(g);
  EXPECT_FLOAT_EQ(ship->position.z, 4);
  // Once its ring is freed, the next pass ends the travel and does not move the ship. It also
  // hands the engine no null handle.
  ring->freed = true;
  sw::FlightControl(g);
  EXPECT_FALSE(g.ship.expressTravel);
  EXPECT_EQ(g.ship.speed, 0);
  EXPECT_FLOAT_EQ(ship->position.z, 4);
  EXPECT_TRUE(fakes.nullHandles.empty());
}

// ---- the autopilot step

TEST_F(FlightTest, AutopilotHoldsStillWithoutTargetOrWaypoint) {
  FakeObject* ship = MakeShip();
  g.ship.autopilot = true;
  g.ship.speed = 0.2f;
  g.ship.waypoints[0] = {0, 0, 100};
  g.ship.waypointCount = 1;
  g.ship.waypointIndex = 0;
  sw::FlightControl(g);
  // A waypoint alone is not enough; the autopilot also needs a selected entity.
  EXPECT_EQ(ship->position.z, 0) << "no selected entity";
  g.selectedEntity = engine.Make("model");
  g.ship.waypointIndex = 1;
  sw::FlightControl(g);
  // An index equal to the count is past the route, so nothing moves.
  EXPECT_EQ(ship->position.z, 0) << "index past the route";
  g.ship.waypointIndex = 0;
  sw::FlightControl(g);
  // With both present, the ship flies one step of its speed along z.
  EXPECT_FLOAT_EQ(ship->position.z, 0.2f);
}

TEST_F(FlightTest, AutopilotFliesTheRouteAndStopsAtItsEnd) {
  FakeObject* ship = MakeShip();
  g.selectedEntity = engine.Make("model");
  g.ship.autopilot = true;
  g.ship.speed = 0.25f;
  g.ship.waypoints[0] = {0, 0, 5};
  g.ship.waypoints[1] = {0, 0, 20};
  g.ship.waypointCount = 2;
  g.ship.waypointIndex = 0;
  int passes = 0;
  // The pass cap keeps a route that never completes from looping forever.
  while (g.ship.autopilot && passes < 1000) {
    sw::FlightControl(g);
    ++passes;
  }
  EXPECT_FALSE(g.ship.autopilot);
  EXPECT_EQ(g.ship.speed, 0);
  EXPECT_EQ(g.ship.waypointIndex, 2);
  // Reached from the position before the step: within 7.5 of the last point,
  // and the step of that pass still flown.
  EXPECT_NEAR(ship->position.z, 20 - 7.5f + 0.25f, 0.3f);
}

}  // namespace
}  // namespace swtest
