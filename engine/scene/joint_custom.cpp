/*
 * Joints whose handles the joint library creates and destroys. Each Create follows the same steps:
 * load the library (null if that fails), validate the bodies, build a pin-and-pivot frame,
 * allocate the object, then Attach the handle. The library gets the child body before the parent.
 * SetLimits does nothing without a handle or without the library, and converts angles from degrees
 * to radians. Free destroys the handle through DestroyCustomHandle and only then disconnects.
 */
#include "engine/scene/joint_custom.h"

#include "engine/core/math_util.h"
#include "engine/physics/physics_binding.h"
#include "engine/scene/body.h"

namespace engine {

const ClassInfo& TJointCustom::StaticClass() {
  return DescribeClass<TJointCustom, TJoint>("TJointCustom");
}

void TJointCustom::Free() {
  Ref<TJoint> hold(this);
  // This must come before Disconnect, because Disconnect resets world, which the fallback destroy
  // path needs.
  DestroyCustomHandle();
  Disconnect();
}

const ClassInfo& TJointCustomBall::StaticClass() {
  return DescribeClass<TJointCustomBall, TJointCustom>("TJointCustomBall");
}

void TJointCustomBall::SetLimits(float cone, float twist1, float twist2) {
  // After Free the handle is null, so limits set on a freed joint are ignored.
  if (!newtonJoint || !physics::JointLibraryLoaded()) return;
  // Only the cone angle is converted to radians.
  physics::BallAndSocketSetConeAngle(newtonJoint, DegToRad(cone));
  physics::BallAndSocketSetTwistAngle(newtonJoint, twist1, twist2);
}

Ref<TJointCustomBall> TJointCustomBall::Create(TBody& parent, TBody& child, const TVec3* pivot, const TVec3* pin) {
  if (!physics::LoadJointLibrary()) return nullptr;
  CheckBodies(parent, child);
  const TVec3 at = pivot ? *pivot : parent.mat.Translation();
  // With the parent at (0, 5, 0) and the child at (0, 2, 0), the pin is (0, 3, 0), pointing from
  // the child up to the parent.
  const TVec3 along = pin ? *pin : parent.mat.Translation() - child.mat.Translation();
  const TMat4 frame = PinAndPivotFrame(at, along);
  Ref<TJointCustomBall> j = New<TJointCustomBall>();
  // If the library returns a null handle, Attach raises a run-time error and the joint never joins
  // the bodies' lists.
  j->Attach(physics::CreateCustomBallAndSocket(frame.Pointer(), child.newtonBody, parent.newtonBody), parent, child);
  return j;
}

const ClassInfo& TJointCustomSlider::StaticClass() {
  return DescribeClass<TJointCustomSlider, TJointCustom>(
      "TJointCustomSlider");
}

void TJointCustomSlider::SetLimits(float minimum, float maximum) {
  if (!newtonJoint || !physics::JointLibraryLoaded()) return;
  // Limits (2, 1) switch the limits off. Limits (1, 1) keep them on with a zero range.
  if (maximum < minimum) {
    physics::SliderEnableLimits(newtonJoint, 0);
    return;
  }
  physics::SliderEnableLimits(newtonJoint, 1);
  // Slider limits are distances, so they are passed without conversion.
  physics::SliderSetLimis(newtonJoint, minimum, maximum);
}

Ref<TJointCustomSlider> TJointCustomSlider::Create(TBody& parent, TBody& child, const TVec3& pivot,
                                                   const TVec3& pin) {
  if (!physics::LoadJointLibrary()) return nullptr;
  CheckBodies(parent, child);
  const TMat4 frame = PinAndPivotFrame(pivot, pin);
  Ref<TJointCustomSlider> j = New<TJointCustomSlider>();
  j->Attach(physics::CreateCustomSlider(frame.Pointer(), child.newtonBody, parent.newtonBody), parent, child);
  return j;
}

const ClassInfo& TJointCustom6DOF::StaticClass() {
  return DescribeClass<TJointCustom6DOF, TJoint>("TJointCustom6DOF");
}

void TJointCustom6DOF::Free() {
  Ref<TJoint> hold(this);
  DestroyCustomHandle();
  Disconnect();
}

const ClassInfo& TJointCustom6DOFHinge::StaticClass() {
  return DescribeClass<TJointCustom6DOFHinge, TJointCustom6DOF>(
      "TJointCustom6DOFHinge");
}

void TJointCustom6DOFHinge::SetLimits(float minimum, float maximum) {
  if (!newtonJoint || !physics::JointLibraryLoaded()) return;
  // Only exactly 0 and 0 switch the limits off; (0, 90) enables a 0 to 90 degree range.
  if (minimum == 0 && maximum == 0) {
    physics::HingeEnableLimits(newtonJoint, 0);
    return;
  }
  physics::HingeEnableLimits(newtonJoint, 1);
  physics::HingeSetLimis(newtonJoint, DegToRad(minimum), DegToRad(maximum));
}

Ref<TJointCustom6DOFHinge> TJointCustom6DOFHinge::Create(TBody& parent, TBody& child, const TVec3& pivot,
                                                         const TVec3& pin) {
  if (!physics::LoadJointLibrary()) return nullptr;
  CheckBodies(parent, child);
  const TMat4 frame = PinAndPivotFrame(pivot, pin);
  Ref<TJointCustom6DOFHinge> j = New<TJointCustom6DOFHinge>();
  j->Attach(physics::CreateCustomHinge(frame.Pointer(), child.newtonBody, parent.newtonBody), parent, child);
  return j;
}

}  // namespace engine
