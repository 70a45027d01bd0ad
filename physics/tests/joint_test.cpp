// User joints and the joint library's ball, hinge and slider joints.
#include "physics_fixture.h"

using namespace physics_test;

namespace {

constexpr float kDeg = 3.14159265f / 180.0f;

// A pin-and-pivot frame: x along the pin, translation at the pivot.
Matrix Frame(float px, float py, float pz, float x, float y, float z) {
  float len = std::sqrt(x * x + y * y + z * z);
  x /= len, y /= len, z /= len;
  // Any y axis at right angles to the pin, then z = x × y.
  float ux = std::fabs(x) < 0.9f ? 1.0f : 0.0f, uy = 1 - ux;
  float yx = uy * z - 0 * y, yy = 0 * x - ux * z, yz = ux * y - uy * x;
  float yl = std::sqrt(yx * yx + yy * yy + yz * yz);
  yx /= yl, yy /= yl, yz /= yl;
  float zx = y * yz - z * yy, zy = z * yx - x * yz, zz = x * yy - y * yx;
  return {x, y, z, 0, yx, yy, yz, 0, zx, zy, zz, 0, px, py, pz, 1};
}

class Joints : public PhysicsTest {
 protected:
  // A 2-unit arm along +x from the origin.
  NewtonBody* Arm() { return Body(Box(2, 0.2f, 0.2f), Translation(1, 0, 0), 1); }
  // Angle of the arm about +z.
  static float ArmAngle(const NewtonBody* arm) {
    Matrix m = MatrixOf(arm);
    return std::atan2(m[1], m[0]) / kDeg;
  }
};

struct Fixed {
  float anchor[3];
};

// Three rows that keep the child's origin at its anchor on the world.
void HoldInPlace(const NewtonJoint* joint, float, int) {
  auto* f = static_cast<Fixed*>(NewtonJointGetUserData(joint));
  Matrix m = MatrixOf(NewtonJointGetBody0(joint));
  const float dirs[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (const auto& d : dirs) {
    NewtonUserJointSetRowStiffness(joint, 1.0f);
    NewtonUserJointAddLinearRow(joint, &m[12], f->anchor, d);
  }
}

}  // namespace

TEST_F(Joints, HingeLimitsHoldInDegreesOfTheirSign) {
  NewtonBody* arm = Arm();
  Matrix frame = Frame(0, 0, 0, 0, 0, 1);
  NewtonJoint* hinge = CreateCustomHinge(frame.data(), arm, nullptr);
  ASSERT_NE(hinge, nullptr);
  HingeSetLimis(hinge, -20 * kDeg, 60 * kDeg);
  HingeEnableLimits(hinge, 1);
  float lowest = 0;
  for (int i = 0; i < 120; ++i) {
    Step();
    lowest = std::min(lowest, ArmAngle(arm));
  }
  EXPECT_GT(lowest, -23.0f);  // gravity turns the arm the negative way
  EXPECT_LT(ArmAngle(arm), -17.0f);
  auto p = PositionOf(arm);
  EXPECT_NEAR(std::hypot(p[0], p[1]), 1.0f, 0.02f);  // still pinned at the pivot
  HingeEnableLimits(hinge, 0);
  Step(60);
  EXPECT_LT(ArmAngle(arm), -60.0f);
}

TEST_F(Joints, SliderLimitsHoldAndItDoesNotTurn) {
  NewtonBody* block = Body(Box(1, 1, 1), Translation(0, 0, 0), 1);
  Matrix frame = Frame(0, 0, 0, 0, 1, 0);  // slides along y
  NewtonJoint* slider = CreateCustomSlider(frame.data(), block, nullptr);
  SliderSetLimis(slider, -0.5f, 2);
  SliderEnableLimits(slider, 1);
  float spin[3] = {0, 0, 5};
  NewtonBodySetOmega(block, spin);
  Step(60);
  auto p = PositionOf(block);
  EXPECT_NEAR(p[1], -0.5f, 0.05f);
  EXPECT_NEAR(p[0], 0.0f, 0.01f);
  Matrix m = MatrixOf(block);
  EXPECT_NEAR(m[0], 1.0f, 1e-3f);  // no turning about the pin or elsewhere
  SliderEnableLimits(slider, 0);
  Step(30);
  EXPECT_LT(PositionOf(block)[1], -1.5f);
}

TEST_F(Joints, BallJointKeepsItsConeAndTwist) {
  // A pendulum hanging from the origin, pushed sideways hard.
  NewtonBody* bob = Body(Box(0.2f, 2, 0.2f), Translation(0, -1, 0), 1);
  Matrix frame = Frame(0, 0, 0, 0, -1, 0);
  NewtonJoint* ball = CreateCustomBallAndSocket(frame.data(), bob, nullptr);
  BallAndSocketSetConeAngle(ball, 20 * kDeg);
  float push[3] = {8, 0, 0};
  NewtonBodySetVelocity(bob, push);
  float widest = 0;
  for (int i = 0; i < 90; ++i) {
    Step();
    auto p = PositionOf(bob);
    widest = std::max(widest, std::atan2(std::hypot(p[0], p[2]), -p[1]) / kDeg);
  }
  EXPECT_LT(widest, 23.0f);
  EXPECT_GT(widest, 15.0f);

  // Twist: turning the bob about the pin stops at the twist limits.
  NewtonBodySetForceAndTorqueCallback(bob, [](const NewtonBody* b, float, int) {
    float torque[3] = {0, 20, 0};  // about +y, that is negative about the downward pin
    NewtonBodyAddTorque(b, torque);
  });
  BallAndSocketSetTwistAngle(ball, -15 * kDeg, 45 * kDeg);
  BallAndSocketSetConeAngle(ball, 0.1f * kDeg);
  Step(90);
  Matrix m = MatrixOf(bob);
  float twist = std::atan2(-m[2], m[0]) / kDeg;  // turn about +y
  EXPECT_NEAR(twist, 15.0f, 4.0f);
}

TEST_F(Joints, UserJointRowsHoldTheChild) {
  NewtonBody* b = Body(Box(1, 1, 1), Translation(0, 5, 0), 1);
  Fixed fixed{{0, 5, 0}};
  NewtonJoint* j = NewtonConstraintCreateUserJoint(world_, 6, HoldInPlace, nullptr, b, nullptr);
  NewtonJointSetUserData(j, &fixed);
  EXPECT_EQ(NewtonJointGetBody0(j), b);
  EXPECT_EQ(NewtonJointGetBody1(j), nullptr);
  Step(60);
  EXPECT_NEAR(PositionOf(b)[1], 5.0f, 0.01f);
  NewtonDestroyJoint(world_, j);
  Step(30);
  EXPECT_LT(PositionOf(b)[1], 4.0f);

  // Rows outside the submit callback are refused.
  testing::internal::CaptureStderr();
  NewtonJoint* k = NewtonConstraintCreateUserJoint(world_, 6, HoldInPlace, nullptr, b, nullptr);
  float d[3] = {1, 0, 0};
  NewtonUserJointAddLinearRow(k, fixed.anchor, fixed.anchor, d);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("NewtonUserJointAddLinearRow"), std::string::npos);
}

TEST_F(Joints, CollisionStateDecidesWhetherJoinedBodiesTouch) {
  // Two overlapping boxes on a free slider along x, no gravity.
  NewtonBody* a = Body(Box(1, 1, 1), Translation(0, 0, 0), 1);
  NewtonBody* b = Body(Box(1, 1, 1), Translation(0.8f, 0, 0), 1);
  NewtonBodySetForceAndTorqueCallback(a, nullptr);
  NewtonBodySetForceAndTorqueCallback(b, nullptr);
  Matrix frame = Frame(0.4f, 0, 0, 1, 0, 0);
  NewtonJoint* j = CreateCustomSlider(frame.data(), b, a);
  EXPECT_EQ(NewtonJointGetCollisionState(j), 0);
  Step(10);
  EXPECT_NEAR(PositionOf(b)[0] - PositionOf(a)[0], 0.8f, 0.01f);
  NewtonJointSetCollisionState(j, 1);
  Step(30);
  EXPECT_GT(PositionOf(b)[0] - PositionOf(a)[0], 0.97f);  // the overlap pushed them apart
}

namespace {
const NewtonJoint* g_joint = nullptr;
const NewtonWorld* g_jointWorld = nullptr;
void DestroyJointHere(const NewtonBody* body, float t, int thread) {
  Gravity(body, t, thread);
  if (g_joint) NewtonDestroyJoint(g_jointWorld, g_joint);
  g_joint = nullptr;
}
}  // namespace

TEST_F(Joints, DestroyingJointsAndTheirBodies) {
  NewtonBody* arm = Arm();
  Matrix frame = Frame(0, 0, 0, 0, 0, 1);
  NewtonJoint* hinge = CreateCustomHinge(frame.data(), arm, nullptr);
  // Inside a callback the joint goes at the end of the step.
  g_joint = hinge, g_jointWorld = world_;
  NewtonBodySetForceAndTorqueCallback(arm, DestroyJointHere);
  Step(40);
  EXPECT_LT(PositionOf(arm)[1], -1.0f);  // fell free once the hinge was gone

  testing::internal::CaptureStderr();
  CustomDestroyJoint(hinge);                   // stale: logged, nothing happens
  NewtonDestroyJoint(world_, nullptr);         // no joint at all: silent
  HingeEnableLimits(hinge, 1);                 // stale
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("CustomDestroyJoint: stale"), std::string::npos) << err;
  EXPECT_NE(err.find("HingeEnableLimits: stale"), std::string::npos) << err;
  EXPECT_EQ(err.find("NewtonDestroyJoint"), std::string::npos) << err;

  // Destroying a body takes its joints with it.
  NewtonBody* other = Arm();
  NewtonJoint* slider = CreateCustomSlider(frame.data(), other, nullptr);
  NewtonDestroyBody(world_, other);
  testing::internal::CaptureStderr();
  SliderEnableLimits(slider, 1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("stale"), std::string::npos);

  // A limit call on a joint of another kind is refused.
  NewtonJoint* ball = CreateCustomBallAndSocket(frame.data(), Arm(), nullptr);
  testing::internal::CaptureStderr();
  HingeSetLimis(ball, 0, 1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("another kind"), std::string::npos);
}
