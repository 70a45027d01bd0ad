// Character controllers on one tree collision: walking, steps, slopes,
// walls, crouching under a ceiling, falling and landing; jumps, riding a
// moving body, contact events and the exports.
#include <algorithm>
#include <cmath>

#include "engine/physics/collision_table.h"
#include "engine/physics/physics_binding.h"
#include "engine/scene/controller.h"
#include "engine/surface/surface.h"
#include "include/engine.h"
#include "scene/scene_fixture.h"

using namespace engine;
using namespace scene_test;

namespace {

constexpr float kPi = 3.14159265f;

// One course, every feature in a lane of its own along +z:
//   floor y = 0 everywhere;
//   lane x = -8:  a step 0.3 high from z = 3 on;
//   lane x = -2:  a step 0.8 high from z = 3 on;
//   lane x = 4:   a ramp of 40 degrees from z = 3 on;
//   lane x = 10:  a ramp of 45 degrees;
//   lane x = 16:  a ramp of 55 degrees;
//   lane x = 22:  a wall across the lane at z = 3;
//   lane x = 28:  a ceiling 1.5 high over z = -1 to 1.
class Course : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    Ref<TSurface> s = New<TSurface>();
    Quad(*s, {-40, 0, -40}, {-40, 0, 40}, {40, 0, 40}, {40, 0, -40});
    Block(*s, -8, 0.3f);
    Block(*s, -2, 0.8f);
    Ramp(*s, 4, 40);
    Ramp(*s, 10, 45);
    Ramp(*s, 16, 55);
    Quad(*s, {20, 0, 3}, {20, 3, 3}, {24, 3, 3}, {24, 0, 3});
    Quad(*s, {26, 1.5f, -1}, {30, 1.5f, -1}, {30, 1.5f, 1}, {26, 1.5f, 1});
    ground_ = engine::CreateBodyTree(*s, nullptr);
    ASSERT_TRUE(ground_);
    ground_->SetCollisionType(1, 0);
    scene::Collisions(1, 1, 1);
  }
  void TearDown() override {
    scene::ClearCollisions();
    SceneTest::TearDown();
  }

  static void Quad(TSurface& s, TVec3 a, TVec3 b, TVec3 c, TVec3 d) {
    const int base = s.CountVertices();
    for (const TVec3& p : {a, b, c, d}) s.AddVertex(&p.x, nullptr, nullptr, nullptr);
    s.AddTriangle(base, base + 1, base + 2);
    s.AddTriangle(base, base + 2, base + 3);
  }
  // A box 4 wide centred on lane x, `h` high, from z = 3 to z = 20.
  static void Block(TSurface& s, float x, float h) {
    Quad(s, {x - 2, 0, 3}, {x - 2, h, 3}, {x + 2, h, 3}, {x + 2, 0, 3});
    Quad(s, {x - 2, h, 3}, {x - 2, h, 20}, {x + 2, h, 20}, {x + 2, h, 3});
  }
  // A ramp 4 wide centred on lane x rising at `degrees` from z = 3.
  static void Ramp(TSurface& s, float x, float degrees) {
    const float run = 6, rise = run * std::tan(degrees * kPi / 180);
    Quad(s, {x - 2, 0, 3}, {x - 2, rise, 3 + run}, {x + 2, rise, 3 + run}, {x + 2, 0, 3});
  }

  // A controller standing at (x, y, z): height 2, radius 0.5, step 0.5,
  // maximum slope 45, crouch height 1, collision type 1, mass 1.
  Ref<TController> Walker(float x, float y, float z) {
    Ref<TController> c = engine::CreateController(2, 0.5f, 0.5f, 45, 1);
    c->SetCollisionType(1, 0);
    c->SetMass(1);
    c->SetPositionf(x, y, z, 1);
    return c;
  }
  // Runs updates of one physics step with the controller walking at speed
  // (heading 0 is +z).
  void Walk(TController& c, float speed, int steps, int crouch = 0) {
    for (int i = 0; i < steps; ++i) {
      c.Update(0, speed, 0, 0, 1000, 4, crouch);
      world_->Update(1);
    }
  }
  static TVec3 Feet(const TController& c) { return c.mat.Translation(); }

  Ref<TBody> ground_;
};

TEST_F(Course, WalksOnFlatGroundWithinItsAcceleration) {
  Ref<TController> c = Walker(-20, 0, 0);
  // Standing still: supported, no vertical speed, going nowhere.
  Walk(*c, 0, 10);
  EXPECT_EQ(c->IsAirborne(), 0);
  EXPECT_EQ(c->velocity_.y, 0);
  ExpectNear(Feet(*c), {-20, 0, 0}, 1e-4f);
  // The speed grows by at most the acceleration / 60 per step.
  for (int step = 1; step <= 3; ++step) {
    c->Update(0, 3, 0, 0, 60, 1, 0);
    world_->Update(1);
    EXPECT_NEAR(c->velocity_.z, float(step), 1e-3f) << step;
  }
  Walk(*c, 3, 60);
  ExpectNear(Feet(*c), {-20, 0, 6 / 60.0f + 3}, 2e-3f);
  EXPECT_EQ(c->IsAirborne(), 0);
  EXPECT_NEAR(c->velocity_.z, 3, 1e-3f);
  // Heading 90 turns forward onto -x; strafing goes along the heading's +x.
  c->Update(90, 0, 3, 0, 1000, 1, 0);
  world_->Update(1);
  world_->Update(1);
  EXPECT_NEAR(c->velocity_.z, 3, 1e-3f);
  EXPECT_NEAR(c->velocity_.x, 0, 1e-3f);
  c->Update(90, 3, 0, 0, 1000, 1, 0);
  world_->Update(1);
  EXPECT_NEAR(c->velocity_.x, -3, 1e-3f);
}

TEST_F(Course, ClimbsAStepUpToItsStepHeightAndNoHigher) {
  Ref<TController> low = Walker(-8, 0, 0), high = Walker(-2, 0, 0);
  Walk(*low, 3, 120);
  Walk(*high, 3, 120);
  EXPECT_NEAR(Feet(*low).y, 0.3f, 1e-3f);
  EXPECT_GT(Feet(*low).z, 5);
  EXPECT_EQ(low->IsAirborne(), 0);
  EXPECT_NEAR(Feet(*high).y, 0, 1e-3f);
  EXPECT_NEAR(Feet(*high).z, 2.5f, 0.01f);
}

TEST_F(Course, SlopesUpToTheMaximumHoldItAndSteeperOnesDoNot) {
  // Walking up a slope under the maximum climbs it.
  Ref<TController> walker = Walker(4, 0, 0);
  Walk(*walker, 3, 100);
  EXPECT_GT(Feet(*walker).y, 1.5f);
  EXPECT_EQ(walker->IsAirborne(), 0);
  walker->Free();

  // Standing without input on a slope of exactly the maximum holds; on a
  // steeper one the controller slides down.
  struct Case {
    float lane, degrees;
    bool holds;
  };
  for (const Case k : {Case{4, 40, true}, Case{10, 45, true}, Case{16, 55, false}}) {
    SCOPED_TRACE(k.degrees);
    const float z = 6, y = (z - 3) * std::tan(k.degrees * kPi / 180) + 0.3f;
    Ref<TController> c = Walker(k.lane, y, z);
    Walk(*c, 0, 30);
    const TVec3 settled = Feet(*c);
    Walk(*c, 0, 30);
    if (k.holds) {
      EXPECT_EQ(c->IsAirborne(), 0);
      ExpectNear(Feet(*c), settled, 1e-3f);
    } else {
      EXPECT_LT(Feet(*c).y, settled.y - 0.2f);
      EXPECT_LT(Feet(*c).z, settled.z);
    }
    c->Free();
  }
}

TEST_F(Course, ThePushOutTakesTheMaximumSlopeForAWall) {
  // A controller sunk into a slope: under the maximum the slope pushes it
  // straight up and supports it; at the maximum it pushes it back level.
  for (const float lane : {4.0f, 10.0f}) {
    SCOPED_TRACE(lane);
    const float degrees = lane == 4 ? 40 : 45;
    // The uphill edge of the feet 0.05 below the slope.
    Ref<TController> c = Walker(lane, 3.5f * std::tan(degrees * kPi / 180) - 0.05f, 6);
    c->airborne = 1;
    c->direction = {};
    c->UpdateCollision(*ground_);
    const TVec3 push = c->direction[0] + c->direction[1];
    if (lane == 4) {
      EXPECT_EQ(c->airborne, 0);
      EXPECT_GT(push.y, 0);
      EXPECT_EQ(push.z, 0);
    } else {
      EXPECT_EQ(c->airborne, 1);
      EXPECT_EQ(push.y, 0);
      EXPECT_LT(push.z, 0);
    }
    c->Free();
  }
}

TEST_F(Course, AWallStopsIt) {
  Ref<TController> c = Walker(22, 0, 0);
  Walk(*c, 3, 90);
  ExpectNear(Feet(*c), {22, 0, 2.5f}, 0.01f);
  EXPECT_EQ(c->IsAirborne(), 0);
  EXPECT_NEAR(c->velocity_.z, 0, 0.05f);
}

TEST_F(Course, StandsUpOnlyWhereThereIsRoom) {
  Ref<TController> c = Walker(28, 0, -4);
  // Standing, the ceiling's edge stops it; crouched it walks under.
  Walk(*c, 3, 60);
  EXPECT_LT(Feet(*c).z, -1.4f);
  Walk(*c, 3, 30, 1);
  EXPECT_EQ(c->IsCrouched(), 1);
  EXPECT_GT(Feet(*c).z, -0.5f);
  Walk(*c, 0, 10, 1);
  // No room to stand under the ceiling.
  Walk(*c, 0, 2, 0);
  EXPECT_EQ(c->IsCrouched(), 1);
  EXPECT_EQ(c->crouchcollisionoccured, 1);
  // Out in the open it stands.
  Walk(*c, 3, 60, 1);
  Walk(*c, 0, 2, 0);
  EXPECT_EQ(c->IsCrouched(), 0);
  EXPECT_EQ(c->crouchcollisionoccured, 0);
  float p0[3], p1[3];
  physics::NewtonBodyGetAABB(c->newtonBody, p0, p1);
  EXPECT_NEAR(p1[1] - p0[1], 2, 0.01f);
}

TEST_F(Course, FallsUnderGravityAndLands) {
  Ref<TController> c = Walker(-20, 5, 0);
  world_->Update(1);
  EXPECT_EQ(c->IsAirborne(), 1);
  const float vy = c->velocity_.y;
  EXPECT_NEAR(vy, -9.81f / 60, 1e-3f);
  world_->Update(1);
  EXPECT_NEAR(c->velocity_.y, vy - 9.81f / 60, 1e-3f);
  for (int i = 0; i < 120; ++i) world_->Update(1);
  EXPECT_EQ(c->IsAirborne(), 0);
  EXPECT_EQ(c->velocity_.y, 0);
  EXPECT_NEAR(Feet(*c).y, 0, 1e-3f);

  // Walking off a ledge: airborne on the way down, standing again below.
  Ref<TController> off = Walker(-2, 0.8f, 6);
  bool wasAirborne = false;
  for (int i = 0; i < 120; ++i) {
    Walk(*off, -3, 1);
    wasAirborne = wasAirborne || off->IsAirborne();
  }
  EXPECT_TRUE(wasAirborne);
  EXPECT_EQ(off->IsAirborne(), 0);
  EXPECT_NEAR(Feet(*off).y, 0, 1e-3f);
  EXPECT_LT(Feet(*off).z, 0);
}

TEST_F(Course, AJumpIsSpentOnceAndKeepsTheLargerRequest) {
  Ref<TController> c = Walker(-20, 0, 0);
  Walk(*c, 0, 2);
  c->Update(0, 0, 0, 5, 1000, 1, 0);
  c->Update(0, 0, 0, 3, 1000, 1, 0);
  world_->Update(1);
  EXPECT_EQ(c->IsAirborne(), 1);
  EXPECT_NEAR(c->velocity_.y, 5 - 9.81f / 60, 1e-3f);
  EXPECT_EQ(c->moveinput.y, 0);
  world_->Update(1);
  EXPECT_NEAR(c->velocity_.y, 5 - 2 * 9.81f / 60, 1e-3f);
}

TEST_F(Course, AMasslessControllerOnlyTurns) {
  Ref<TController> c = Walker(-20, 3, 0);
  c->SetMass(0);
  c->Update(30, 3, 0, 0, 1000, 1, 0);
  world_->Update(1);
  EXPECT_EQ(c->angle, 30);
  ExpectNear(Feet(*c), {-20, 3, 0}, 0);
  // The library body keeps no mass either way.
  c->SetMass(5);
  float mass = -1, ix, iy, iz;
  physics::NewtonBodyGetMassMatrix(c->newtonBody, &mass, &ix, &iy, &iz);
  EXPECT_EQ(mass, 0);
  EXPECT_EQ(c->mass, 5);
}

TEST_F(Course, RidesAMovingBody) {
  Ref<TBody> platform = engine::CreateBodyBox(4, 0.2f, 4, nullptr);
  platform->SetPositionf(-30, 1, -30, 1);
  platform->SetCollisionType(1, 0);
  platform->SetMass(1000);
  platform->SetGravityMode(0);
  Ref<TController> c = Walker(-30, 1.1f, -30);
  Walk(*c, 0, 2);
  platform->SetVelocity({2, 0, 0}, 1);
  Walk(*c, 0, 30);
  EXPECT_EQ(c->groundbody.get(), platform.get());
  EXPECT_NEAR(c->groundvelocity.x, 2, 0.1f);
  EXPECT_NEAR(Feet(*c).x - platform->mat.tx, 0, 0.1f);
  EXPECT_GT(Feet(*c).x, -29.5f);
}

int events = 0;
float eventForce[3], eventSpeed = -1;
void OnCollision(void*, void*, const float*, const float*, const float* force, float speed) {
  ++events;
  std::copy(force, force + 3, eventForce);
  eventSpeed = speed;
}

TEST_F(Course, ContactsRaiseEventsWithoutForceOrSpeed) {
  Ref<TController> c = Walker(22, 0, 0);
  c->SetCallback(reinterpret_cast<TEntity::HostCallback>(&OnCollision), kCallbackCollision);
  events = 0;
  Walk(*c, 3, 60);
  EXPECT_GT(events, 0);
  EXPECT_EQ(eventForce[0], 0);
  EXPECT_EQ(eventForce[1], 0);
  EXPECT_EQ(eventForce[2], 0);
  EXPECT_EQ(eventSpeed, 0);
  // With a report-only response the ground raises events but holds nothing.
  scene::Collisions(1, 1, 2);
  events = 0;
  Walk(*c, 0, 20);
  EXPECT_GT(events, 0);
  EXPECT_EQ(c->IsAirborne(), 1);
  EXPECT_LT(Feet(*c).y, -0.3f);
}

TEST_F(Course, TheExportsDriveAController) {
  void* standard = ::CreateController(2, 0.5f, 0.5f, 45, 0);
  void* custom = ::CreateController(2, 0.5f, 0.5f, 45, 1.2f);
  auto& a = *static_cast<TController*>(static_cast<Object*>(standard));
  auto& b = *static_cast<TController*>(static_cast<Object*>(custom));
  EXPECT_EQ(a.crouchheight, 1);
  EXPECT_EQ(b.crouchheight, 1.2f);
  EXPECT_NEAR(a.stepheight, 0.51f, 1e-6f);
  EXPECT_EQ(a.GetClass(), kClassController);
  EXPECT_EQ(a.GetKey("class", ""), "Controller");
  EXPECT_TRUE(world_->controllers->FindLink(&a));
  a.SetCollisionType(1, 0);
  a.SetMass(1);
  a.SetPositionf(-20, 0, 0, 1);
  EXPECT_EQ(::UpdateController(standard, 0, 3, 0, 0, 1000, 1, 1), 0);
  EXPECT_EQ(::ControllerCrouched(standard), 1);
  world_->Update(1);
  EXPECT_EQ(::ControllerAirborne(standard), 0);
  EXPECT_GT(Feet(a).z, 0);
  a.Free();
  EXPECT_FALSE(world_->controllers->FindLink(&a));
}

}  // namespace
