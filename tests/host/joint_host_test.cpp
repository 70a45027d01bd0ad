// Joints and vehicles as the host sees them through the loaded library.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>

#include "tools/demohost/host_binding.h"

namespace {

// The exit status of a run in a fresh process: 0 when every step held.
int JointsAndAVehicle() {
  setenv("ALSOFT_DRIVERS", "null", 1);
  host::Engine e;
  if (!host::Bind(e, ENGINE_LIBRARY_PATH)) return 2;
  if (!e.CreateWorld()) return 3;
  e.Collisions(1, 1, 1);
  void* floor = e.CreateBodyBox(20, 1, 20, nullptr);
  const float floorAt[3] = {0, -0.5f, 0};
  e.PositionEntity(floor, floorAt, 1);
  e.EntityType(floor, 1, 0);

  // A box held by a fixed joint to a static post stays up.
  void* post = e.CreateBodyBox(1, 1, 1, nullptr);
  void* box = e.CreateBodyBox(1, 1, 1, nullptr);
  const float postAt[3] = {5, 5, 0}, boxAt[3] = {6, 5, 0};
  e.PositionEntity(post, postAt, 1);
  e.PositionEntity(box, boxAt, 1);
  e.SetBodyMass(box, 1);
  void* fixed = e.CreateJointFixed(post, box, nullptr);
  if (!fixed || e.SetJointStiffness(fixed, 1) != 0 || e.SetJointCollisionMode(fixed, 0) != 0) return 4;
  void* hinge = e.CreateJointHinge(post, box, postAt, boxAt);
  if (!hinge || e.SetHingeJointLimits(hinge, -10, 10) != 0 || e.FreeJoint(hinge) != 0) return 5;

  // A chassis on one tire standing on the floor.
  void* chassis = e.CreateBodyBox(1, 0.2f, 1, nullptr);
  const float chassisAt[3] = {0, 0.7f, 0}, mount[3] = {0, 0, 0};
  e.PositionEntity(chassis, chassisAt, 1);
  e.SetBodyMass(chassis, 10);
  e.SetBodyGravityMode(chassis, 0);
  e.EntityType(chassis, 1, 0);
  void* car = e.CreateVehicle(chassis);
  if (!car || e.AddVehicleTire(car, mount, 0.5f, 0, 1000, 1000) != 0) return 6;
  if (e.SetSteerAngle(car, 10, 0) != 0 || e.AddTireTorque(car, 0, -1) != 0) return 7;
  if (e.TireIsAirborne(car, 0) != 0) return 8;  // no step taken yet
  for (int i = 0; i < 30; ++i) e.UpdateWorld(1);
  if (e.TireIsAirborne(car, 0) != 0) return 9;
  float m[16];
  if (e.GetTireMatrix(car, 0, m) != 0 || std::fabs(m[0] - std::cos(10 * 3.14159265f / 180)) > 0.02f) return 10;
  float p[3];
  e.EntityPosition(box, p, 1);
  if (std::fabs(p[1] - 5) > 0.05f) return 11;
  if (e.FreeJoint(fixed) != 0) return 12;
  return 0;
}

TEST(JointHost, JointsAndAVehicleThroughTheExports) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(_exit(JointsAndAVehicle()), testing::ExitedWithCode(0), "");
}

int LimitsForAnotherKind() {
  setenv("ALSOFT_DRIVERS", "null", 1);
  host::Engine e;
  if (!host::Bind(e, ENGINE_LIBRARY_PATH) || !e.CreateWorld()) return 2;
  void* a = e.CreateBodyBox(1, 1, 1, nullptr);
  void* b = e.CreateBodyBox(1, 1, 1, nullptr);
  void* fixed = e.CreateJointFixed(a, b, nullptr);
  e.SetBallJointLimits(fixed, 30, 0, 0);
  return 0;
}

TEST(JointHost, LimitsForAnotherKindEndTheProcessWithAClearError) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(_exit(LimitsForAnotherKind()), testing::ExitedWithCode(255), "not a TJointCustomBall");
}

}  // namespace
