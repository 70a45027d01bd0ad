/*
 * Registers the ball joint's SetLimits for scripts and implements the ball joint. Create fills in
 * a missing pivot or pin from the two bodies' positions, then attaches the library's
 * ball-and-socket handle.
 */
#include "engine/scene/joint_custom_ball.h"

#include "engine/core/math_util.h"
#include "engine/scene/body.h"
#include "engine/physics/physics_binding.h"

namespace engine {

const ClassInfo& TJointCustomBall::StaticClass() {
  return DescribeClass<TJointCustomBall, TJointCustom>("TJointCustomBall", [](ClassBuilder<TJointCustomBall>& b) {
    // The three script arguments are read as numbers and narrowed to float in the order cone,
    // twist1, twist2.
    b.Method("SetLimits", [](void* s, MethodCall& c) {
      ClassBuilder<TJointCustomBall>::Self(s)->SetLimits(static_cast<float>(c.NumberArg(0)),
                                                          static_cast<float>(c.NumberArg(1)),
                                                          static_cast<float>(c.NumberArg(2)));
    });
  });
}

void TJointCustomBall::SetLimits(float cone, float twist1, float twist2) {
  if (!newtonJoint || !physics::JointLibraryLoaded()) return;
  physics::BallAndSocketSetConeAngle(newtonJoint, DegToRad(cone));
  // The twist values reach the library as given; only the cone is converted from degrees.
  physics::BallAndSocketSetTwistAngle(newtonJoint, twist1, twist2);
}

Ref<TJointCustomBall> TJointCustomBall::Create(TBody& parent, TBody& child, const TVec3* pivot, const TVec3* pin) {
  if (!physics::LoadJointLibrary()) return nullptr;
  CheckBodies(parent, child);
  const TVec3 at = pivot ? *pivot : parent.mat.Translation();
  // The default pin runs from the child's position to the parent's. With parent (1, 0, 0) and
  // child (0, 0, 0) it is (1, 0, 0).
  const TVec3 along = pin ? *pin : parent.mat.Translation() - child.mat.Translation();
  const TMat4 frame = PinAndPivotFrame(at, along);
  Ref<TJointCustomBall> j = New<TJointCustomBall>();
  j->Attach(physics::CreateCustomBallAndSocket(frame.Pointer(), child.newtonBody, parent.newtonBody), parent, child);
  return j;
}

}  // namespace engine
