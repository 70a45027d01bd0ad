// The command layer over joints and vehicles: what the exported functions
// and the script functions of the joint and vehicle families forward to.
#pragma once

#include "engine/scene/joint.h"
#include "engine/scene/vehicle.h"

namespace engine::scene {

// Ball, hinge and slider joints are made by the joint library, loaded at
// the first of them; without it they are null. A ball joint without a
// pivot pivots at the parent's position, without a pin its pin points from
// the child to the parent.
//@lua global TJoint CreateJointBall(TBody& parent, TBody& child, TVec3* pivot, TVec3* pin)
Ref<TJoint> CreateJointBall(TBody& parent, TBody& child, const TVec3* pivot, const TVec3* pin);
//@lua global TJoint CreateJointHinge(TBody& parent, TBody& child, TVec3& pivot, TVec3& pin)
Ref<TJoint> CreateJointHinge(TBody& parent, TBody& child, const TVec3& pivot, const TVec3& pin);
//@lua global TJoint CreateJointSlider(TBody& parent, TBody& child, TVec3& pivot, TVec3& pin)
Ref<TJoint> CreateJointSlider(TBody& parent, TBody& child, const TVec3& pivot, const TVec3& pin);
// Holds the child where it is relative to the parent; the pivot is not used.
//@lua global TJoint CreateJointFixed(TBody& parent, TBody& child, TVec3& pivot)
Ref<TJoint> CreateJointFixed(TBody& parent, TBody& child, const TVec3& pivot);

// Limits of each kind; a joint of another kind is a run-time error. Ball:
// cone in degrees, the twist values as given; hinge: degrees, 0 and 0 free
// it; slider: distances, a maximum below the minimum frees it.
//@lua global void SetBallJointLimits(TJoint& joint, float cone, float twist1, float twist2)
void SetBallJointLimits(TJoint& joint, float cone, float twist1, float twist2);
//@lua global void SetHingeJointLimits(TJoint& joint, float minimum, float maximum)
void SetHingeJointLimits(TJoint& joint, float minimum, float maximum);
//@lua global void SetSliderJointLimits(TJoint& joint, float minimum, float maximum)
void SetSliderJointLimits(TJoint& joint, float minimum, float maximum);
void SetJointStiffness(TJoint& joint, float stiffness);
void SetJointCollisionMode(TJoint& joint, int mode);
//@lua global void FreeJoint(TJoint& joint)
void FreeJoint(TJoint& joint);

//@lua global TVehicle CreateVehicle(TBody& chassis)
Ref<TVehicle> CreateVehicle(TBody& chassis);
int AddVehicleTire(TVehicle& vehicle, const TVec3& position, float radius, float suspensionLength,
                   float springConstant, float springDamping);
//@lua global void SetTireSteerAngle(TVehicle& vehicle, float angle, int tire)
void SetTireSteerAngle(TVehicle& vehicle, float angle, int tire);
//@lua global void AddTireTorque(TVehicle& vehicle, float value, int tire)
void AddTireTorque(TVehicle& vehicle, float value, int tire);
//@lua global TMat4 GetTireMatrix(TVehicle& vehicle, int tire)
TMat4 GetTireMatrix(TVehicle& vehicle, int tire);
int TireIsAirborne(TVehicle& vehicle, int tire);

}  // namespace engine::scene
