// Vehicles: the suspension of one tire against the ground below it, the
// drive value, tire indices, the drawn tire matrix, rolling, collision
// events, and a car that drives and steers on a flat floor.
#include <cmath>

#include "engine/core/error.h"
#include "engine/core/math_util.h"
#include "engine/scene/collision_event_queue.h"
#include "engine/scene/pivot.h"
#include "engine/scene/vehicle.h"
#include "joints_fixture.h"

using namespace engine;
using namespace joints_test;
using scene_test::ExpectNear;

namespace {

void SomeHostCallback() {}

class Vehicles : public JointsTest {
 protected:
  void SetUp() override {
    JointsTest::SetUp();
    scene::Collisions(1, 1, 1);
  }
  // An upright chassis of collision type 1 whose origin is `height` above
  // the floor's top at the origin, gravity off.
  static Ref<TBody> Chassis(float height, float mass = 10) {
    Ref<TBody> c = Box({0, height, 0}, mass, {1, 0.2f, 1});
    c->SetCollisionType(1, 0);
    c->SetGravityMode(0);
    return c;
  }
};

TEST_F(Vehicles, SuspensionAgainstTheGroundBelow) {
  // One tire at the chassis's origin: radius 0.5, travel 0.4, spring 100,
  // damper 50, so the cast starts 0.5 below the origin and reaches 0.5 down.
  struct Case {
    const char* name;
    float height;    // of the chassis's origin above the floor at the origin
    float roll;      // of the floor
    int floorType;   // its collision type
    int airborne;
    float compression;  // L_comp_prev afterwards
    float forceY;       // on the chassis; NAN: not checked, only non-zero
    float speed;        // the drive value afterwards (5 before)
  };
  const float kSome = NAN;
  for (const Case& c : {
           Case{"beyond the reach", 1.2f, 0, 1, 1, 0, 0, 5},
           Case{"another collision type", 0.7f, 0, 2, 1, 0, 0, 5},
           Case{"half compressed", 0.7f, 0, 1, 0, -0.2f, 20 + 0.2f * 50 - 0.1f * 50, 5},
           Case{"full extension: damper only", 0.9f, 0, 1, 0, 0, -0.1f * 50, 5},
           Case{"steeper than 60 degrees", 0.7f, 70, 1, 1, 0, -0.1f * 50, 0},
           Case{"steeper than 45 degrees", 0.8f, 50, 1, 1, kSome, kSome, 5 * std::cos(DegToRad(50))},
       }) {
    SCOPED_TRACE(c.name);
    Ref<TBody> floor = Floor(c.roll);
    floor->SetCollisionType(c.floorType, 0);
    Ref<TBody> chassis = Chassis(c.height);
    Ref<TVehicle> car = scene::CreateVehicle(*chassis);
    TTire& tire = *car->GetTire(scene::AddVehicleTire(*car, {0, 0, 0}, 0.5f, 0.4f, 100, 50));
    tire.L_comp_prev = -0.1f;  // the step before was compressed by 0.1
    tire.speed = 5;
    tire.UpdateSuspension();
    EXPECT_EQ(tire.airborne, c.airborne);
    EXPECT_NEAR(tire.speed, c.speed, 0.01f);
    EXPECT_NEAR(chassis->force.x, 0, 1e-3f);
    if (!std::isnan(c.compression)) {
      EXPECT_NEAR(tire.L_comp_prev, c.compression, 0.02f);
    }
    if (std::isnan(c.forceY))
      EXPECT_GT(std::fabs(chassis->force.y), 0.1f);
    else
      EXPECT_NEAR(chassis->force.y, c.forceY, 1.0f);
    if (c.forceY == 0) {
      EXPECT_FALSE(tire.pick);
    }
    // The drawn wheel hangs by the travel left: all of it while airborne.
    EXPECT_NEAR(tire.GetMatrix().ty, c.height - (0.4f + tire.L_comp_prev), 1e-4f);
    chassis->Free();
    floor->Free();
  }
}

TEST_F(Vehicles, HiddenGroundIsNotGround) {
  Ref<TBody> floor = Floor();
  Ref<TBody> chassis = Chassis(0.7f);
  Ref<TVehicle> car = scene::CreateVehicle(*chassis);
  scene::AddVehicleTire(*car, {0, 0, 0}, 0.5f, 0.4f, 100, 50);
  floor->Hide();
  car->GetTire(0)->UpdateSuspension();
  EXPECT_EQ(car->TireIsAirborne(0), 1);
  floor->Show();
  car->GetTire(0)->UpdateSuspension();
  EXPECT_EQ(car->TireIsAirborne(0), 0);
  EXPECT_EQ(car->GetTireCollisionEntity(0), floor.get());
}

TEST_F(Vehicles, TorqueReplacesAndTireIndicesAreChecked) {
  Ref<TBody> chassis = Chassis(1);
  Ref<TVehicle> car = scene::CreateVehicle(*chassis);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(scene::AddVehicleTire(*car, {0, 0, float(i)}, 0.4f, 0, 10, 1), i);
  EXPECT_FLOAT_EQ(car->GetTire(3)->suspensionlength, 0.2f) << "0 becomes half the radius";
  scene::AddTireTorque(*car, 10, -1);
  scene::AddTireTorque(*car, 10, -1);
  scene::AddTireTorque(*car, 3, 1);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(car->GetTire(i)->speed, i == 1 ? 3 : 10);
  scene::SetTireSteerAngle(*car, 15, 2);
  EXPECT_EQ(car->GetTire(2)->angle, 15);
  try {
    scene::SetTireSteerAngle(*car, 5, 4);
    ADD_FAILURE() << "no error";
  } catch (const EngineError& e) {
    EXPECT_STREQ(e.what(), "Tire index 4 is out of range (the vehicle has 4 tires)");
  }
  EXPECT_THROW(scene::AddTireTorque(*car, 1, -2), EngineError);
  EXPECT_THROW(scene::GetTireMatrix(*car, -1), EngineError);
  EXPECT_THROW(scene::TireIsAirborne(*car, 4), EngineError);
  EXPECT_THROW(car->GetTireCollisionEntity(7), EngineError);
}

TEST_F(Vehicles, TireMatrixIsTheSteeredHangingRolledWheel) {
  Ref<TBody> chassis = Box({3, 4, 5}, 10, {1, 0.2f, 1}, {10, 40, -5});
  Ref<TVehicle> car = scene::CreateVehicle(*chassis);
  TTire& tire = *car->GetTire(scene::AddVehicleTire(*car, {0.8f, -0.1f, 1.2f}, 0.4f, 0.3f, 10, 1));
  tire.angle = 20;
  tire.rotation = 35;
  tire.L_comp_prev = -0.1f;
  // The same wheel made of entity operations on a child of the chassis.
  Ref<TPivot> wheel = CreatePivot(chassis.get());
  wheel->SetPosition(tire.position, 0);
  wheel->SetRotation(TVec3{0, 20, 0}, 0);
  wheel->Move(TVec3{0, -(0.3f - 0.1f), 0}, 0);
  wheel->Turn(TVec3{35, 0, 0}, 0);
  ExpectNear(scene::GetTireMatrix(*car, 0), wheel->mat, 1e-4f);
}

TEST_F(Vehicles, RollingFollowsTheMountPointAlongTheChassis) {
  Ref<TBody> floor = Floor();
  Ref<TBody> chassis = Chassis(0.7f);
  Ref<TVehicle> car = scene::CreateVehicle(*chassis);
  TTire& tire = *car->GetTire(scene::AddVehicleTire(*car, {0, 0, 0}, 0.5f, 0.4f, 100, 50));
  tire.Update(*car);
  EXPECT_EQ(tire.airborne, 0);
  EXPECT_EQ(tire.rotation, 0) << "no travel yet";
  chassis->SetPosition(TVec3{0, 0.7f, 0.1f}, 1);
  tire.Update(*car);
  const float expected = 0.1f / (2 * static_cast<float>(kPi) * 0.5f) * 360;
  EXPECT_NEAR(tire.turnspeed, expected, 0.01f);
  EXPECT_NEAR(tire.rotation, expected, 0.01f);
  // Airborne, the wheel spins down by itself.
  chassis->SetPosition(TVec3{0, 5, 0.1f}, 1);
  tire.Update(*car);
  EXPECT_EQ(tire.airborne, 1);
  EXPECT_NEAR(tire.turnspeed, expected * 0.995f, 0.01f);
}

TEST_F(Vehicles, GroundContactsRaiseCollisionEvents) {
  Ref<TBody> floor = Floor();
  Ref<TBody> chassis = Chassis(0.7f);
  Ref<TVehicle> car = scene::CreateVehicle(*chassis);
  scene::AddVehicleTire(*car, {0, 0, 0}, 0.5f, 0.4f, 100, 50);
  CollisionEventQueue& events = CollisionEventQueue::Instance();
  events.Clear();
  car->GetTire(0)->UpdateSuspension();
  EXPECT_EQ(events.Count(0), 0) << "nobody asked for them";
  chassis->CollisionCallback = reinterpret_cast<TEntity::HostCallback>(&SomeHostCallback);
  car->GetTire(0)->UpdateSuspension();
  EXPECT_EQ(events.Count(0), 1);
  int seen = 0;
  events.Dispatch([&](CollisionEvent& e) {
    ++seen;
    EXPECT_EQ(e.entity.get(), chassis.get());
    EXPECT_EQ(e.other.get(), floor.get());
    EXPECT_EQ(e.speed, 0);
    ExpectNear(e.force, {0, 0, 0});
    ExpectNear(e.normal, {0, 1, 0}, 1e-3f);
  });
  EXPECT_EQ(seen, 1);
  chassis->CollisionCallback = nullptr;
}

TEST_F(Vehicles, ACarDrivesForwardAndSteers) {
  // A 100 kg chassis on four tires; it settles, then drives for a second and
  // a half with every tire's drive set each frame, the front ones steered.
  for (const float steer : {0.0f, 25.0f}) {
    SCOPED_TRACE(steer);
    Ref<TBody> floor = Floor();
    Ref<TBody> chassis = CreateBodyBox(2, 0.5f, 4, nullptr);
    chassis->SetPosition(TVec3{0, 1, 0}, 1);
    chassis->SetMass(100);
    chassis->SetCollisionType(1, 0);
    Ref<TVehicle> car = scene::CreateVehicle(*chassis);
    for (const TVec3 at : {TVec3{-1, -0.25f, 1.5f}, TVec3{1, -0.25f, 1.5f}, TVec3{-1, -0.25f, -1.5f},
                           TVec3{1, -0.25f, -1.5f}})
      scene::AddVehicleTire(*car, at, 0.4f, 0.3f, 3000, 12000);
    Step(60);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(scene::TireIsAirborne(*car, i), 0) << "tire " << i;
    const TVec3 rest = chassis->mat.Translation();
    EXPECT_GT(rest.y, 0.5f) << "the tires carry the chassis";
    EXPECT_LT(std::fabs(rest.z), 0.05f) << "standing still";
    for (int i = 0; i < 90; ++i) {
      scene::AddTireTorque(*car, 150, -1);
      scene::SetTireSteerAngle(*car, steer, 0);
      scene::SetTireSteerAngle(*car, steer, 1);
      Step(1);
    }
    const TVec3 moved = chassis->mat.Translation() - rest;
    const TVec3 heading = chassis->mat.K();
    EXPECT_GT(chassis->mat.ty, 0.5f);
    if (steer == 0) {
      EXPECT_GT(moved.z, 2);
      EXPECT_LT(std::fabs(moved.x), 0.1f);
      EXPECT_GT(heading.z, 0.99f);
    } else {
      // A positive steer angle turns +z towards -x, like a positive yaw.
      EXPECT_GT(moved.z, 1);
      EXPECT_LT(moved.x, -0.3f);
      EXPECT_LT(heading.x, -0.1f);
    }
    EXPECT_GT(car->GetTire(0)->rotation, 90) << "the wheels roll";
    chassis->Free();
    floor->Free();
  }
}

}  // namespace
