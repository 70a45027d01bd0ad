/*
 * Thin forwarding layer from commands to the joint and vehicle classes. Creation goes to each
 * kind's Create, which returns null without the joint library. Only the limit setters check the
 * joint's kind: OfKind raises a run-time error naming both the actual class and the wanted class.
 * Stiffness, collision mode, freeing and the tyre commands pass straight through.
 */
#include "engine/scene/joint_commands.h"

#include "engine/core/error.h"
#include "engine/scene/joint_custom.h"
#include "engine/scene/joint_fixed.h"

namespace engine::scene {

namespace {

// The joint as the kind a limits command needs.
template <class Kind>
Kind& OfKind(TJoint& joint) {
  // The test uses IsA against the kind's class info. On failure the message names both classes,
  // for example a fixed joint given to SetBallJointLimits.
  if (!joint.IsA(Kind::StaticClass()))
    RuntimeError("The joint is a " + joint.Class().name + ", not a " + Kind::StaticClass().name);
  return static_cast<Kind&>(joint);
}

}  // namespace

Ref<TJoint> CreateJointBall(TBody& parent, TBody& child, const TVec3* pivot, const TVec3* pin) {
  // Null pivot or pin pass through unchanged; TJointCustomBall::Create chooses the defaults.
  return TJointCustomBall::Create(parent, child, pivot, pin);
}

Ref<TJoint> CreateJointHinge(TBody& parent, TBody& child, const TVec3& pivot, const TVec3& pin) {
  return TJointCustom6DOFHinge::Create(parent, child, pivot, pin);
}

Ref<TJoint> CreateJointSlider(TBody& parent, TBody& child, const TVec3& pivot, const TVec3& pin) {
  return TJointCustomSlider::Create(parent, child, pivot, pin);
}

Ref<TJoint> CreateJointFixed(TBody& parent, TBody& child, const TVec3& pivot) {
  // The pivot is forwarded, but the fixed joint does not use it.
  return TJointFixed::Create(parent, child, pivot);
}

void SetBallJointLimits(TJoint& joint, float cone, float twist1, float twist2) {
  OfKind<TJointCustomBall>(joint).SetLimits(cone, twist1, twist2);
}

void SetHingeJointLimits(TJoint& joint, float minimum, float maximum) {
  OfKind<TJointCustom6DOFHinge>(joint).SetLimits(minimum, maximum);
}

void SetSliderJointLimits(TJoint& joint, float minimum, float maximum) {
  OfKind<TJointCustomSlider>(joint).SetLimits(minimum, maximum);
}

// The field is written directly rather than through the virtual SetStiffness, so no override of
// SetStiffness runs here.
void SetJointStiffness(TJoint& joint, float stiffness) { joint.stiffness = stiffness; }
void SetJointCollisionMode(TJoint& joint, int mode) { joint.SetCollisionMode(mode); }
// Free is virtual, so library joints destroy their handle through the joint library first.
void FreeJoint(TJoint& joint) { joint.Free(); }

Ref<TVehicle> CreateVehicle(TBody& chassis) { return TVehicle::Create(chassis); }

int AddVehicleTire(TVehicle& vehicle, const TVec3& position, float radius, float suspensionLength,
                   float springConstant, float springDamping) {
  // The result is the vehicle's own AddTire value, passed through unchanged.
  return vehicle.AddTire(position, radius, suspensionLength, springConstant, springDamping);
}

void SetTireSteerAngle(TVehicle& vehicle, float angle, int tire) { vehicle.SetSteerAngle(angle, tire); }
void AddTireTorque(TVehicle& vehicle, float value, int tire) { vehicle.AddTireTorque(value, tire); }
TMat4 GetTireMatrix(TVehicle& vehicle, int tire) { return vehicle.GetTireMatrix(tire); }
int TireIsAirborne(TVehicle& vehicle, int tire) { return vehicle.TireIsAirborne(tire); }

}  // namespace engine::scene
