// Exports of the joint family: ball, hinge, slider and fixed joints between
// two bodies, their limits, stiffness and collision mode. Pivots and pins
// are taken as given.
#include "engine/core/export_frame.h"
#include "engine/scene/body.h"
#include "engine/scene/export_args.h"
#include "engine/scene/joint_commands.h"

using namespace engine;

namespace {
using exports::Body;
// Resolves a joint argument through exports::Arg, under the label "joint".
TJoint& Joint(void* handle) { return exports::Arg<TJoint>(handle, "joint"); }
}  // namespace

ENGINE_EXPORT void* CreateJointBall(void* parent, void* child, const float* pivot, const float* pin) {
  // Each create export builds its handle with exports::ToHandle inside exports::Guard.
  return exports::Guard([&] {
    // A null pivot or pin takes the default of the command.
    const std::optional<TVec3> at = exports::OptVecArg<TVec3>(pivot, "pivot");
    // Both optionals live in this lambda until the command returns, so the pointers built from
    // them stay valid during the call.
    const std::optional<TVec3> along = exports::OptVecArg<TVec3>(pin, "pin");
    return exports::ToHandle(scene::CreateJointBall(Body(parent, "parent"), Body(child, "child"),
                                                    at ? &*at : nullptr, along ? &*along : nullptr));
  });
}
ENGINE_EXPORT void* CreateJointHinge(void* parent, void* child, const float* pivot, const float* pin) {
  return exports::Guard([&] {
    // Unlike the ball joint, the hinge takes both vectors through VecArg, with no null default.
    const TVec3 at = exports::VecArg<TVec3>(pivot, "pivot"), along = exports::VecArg<TVec3>(pin, "pin");
    return exports::ToHandle(scene::CreateJointHinge(Body(parent, "parent"), Body(child, "child"), at, along));
  });
}
ENGINE_EXPORT void* CreateJointSlider(void* parent, void* child, const float* pivot, const float* pin) {
  return exports::Guard([&] {
    // The slider reads its pivot and pin as the hinge does.
    const TVec3 at = exports::VecArg<TVec3>(pivot, "pivot"), along = exports::VecArg<TVec3>(pin, "pin");
    return exports::ToHandle(scene::CreateJointSlider(Body(parent, "parent"), Body(child, "child"), at, along));
  });
}
// Takes no pin at all; only a pivot crosses this boundary.
ENGINE_EXPORT void* CreateJointFixed(void* parent, void* child, const float* pivot) {
  return exports::Guard([&] {
    // The fixed joint holds the pose: a null pivot is the origin.
    const TVec3 at = exports::OptVecArg<TVec3>(pivot, "pivot").value_or(TVec3{});
    return exports::ToHandle(scene::CreateJointFixed(Body(parent, "parent"), Body(child, "child"), at));
  });
}
// Each setter returns the int that exports::Do gives for the command run inside it. The joint is
// resolved first, within that call.
ENGINE_EXPORT int SetBallJointLimits(void* joint, float cone, float twist1, float twist2) {
  return exports::Do([&] { scene::SetBallJointLimits(Joint(joint), cone, twist1, twist2); });
}
// The minimum and maximum reach the command unchanged, with no ordering check here.
ENGINE_EXPORT int SetHingeJointLimits(void* joint, float minimum, float maximum) {
  return exports::Do([&] { scene::SetHingeJointLimits(Joint(joint), minimum, maximum); });
}
ENGINE_EXPORT int SetSliderJointLimits(void* joint, float minimum, float maximum) {
  return exports::Do([&] { scene::SetSliderJointLimits(Joint(joint), minimum, maximum); });
}
// The stiffness is passed through without any range check at this level.
ENGINE_EXPORT int SetJointStiffness(void* joint, float stiffness) {
  return exports::Do([&] { scene::SetJointStiffness(Joint(joint), stiffness); });
}
// The mode is forwarded as given; what each value means is decided by
// scene::SetJointCollisionMode.
ENGINE_EXPORT int SetJointCollisionMode(void* joint, int mode) {
  return exports::Do([&] { scene::SetJointCollisionMode(Joint(joint), mode); });
}
// Freeing also goes through Joint, so the handle is resolved before the command runs.
ENGINE_EXPORT int FreeJoint(void* joint) {
  return exports::Do([&] { scene::FreeJoint(Joint(joint)); });
}
