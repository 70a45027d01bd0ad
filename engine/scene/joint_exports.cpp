// Exports of the joint family: ball, hinge, slider and fixed joints between
// two bodies, their limits, stiffness and collision mode.
#include "engine/core/export_frame.h"
#include "engine/scene/body.h"
#include "engine/scene/joint_commands.h"

using namespace engine;

namespace {
TBody& Body(void* handle, const char* what) { return exports::Arg<TBody>(handle, what); }
TJoint& Joint(void* handle) { return exports::Arg<TJoint>(handle, "joint"); }
TVec3 In(const float* v, const char* what) {
  if (!v) RuntimeError(std::string(what) + " is null");
  return {v[0], v[1], v[2]};
}
void* Handle(const Ref<TJoint>& j) { return exports::ToHandle(j.get()); }
}  // namespace

ENGINE_EXPORT void* CreateJointBall(void* parent, void* child, const float* pivot, const float* pin) {
  return exports::Guard([&] {
    // A null pivot or pin takes the default of the command.
    const TVec3 at = pivot ? In(pivot, "pivot") : TVec3{}, along = pin ? In(pin, "pin") : TVec3{};
    return Handle(scene::CreateJointBall(Body(parent, "parent"), Body(child, "child"), pivot ? &at : nullptr,
                                         pin ? &along : nullptr));
  });
}
ENGINE_EXPORT void* CreateJointHinge(void* parent, void* child, const float* pivot, const float* pin) {
  return exports::Guard([&] {
    return Handle(
        scene::CreateJointHinge(Body(parent, "parent"), Body(child, "child"), In(pivot, "pivot"), In(pin, "pin")));
  });
}
ENGINE_EXPORT void* CreateJointSlider(void* parent, void* child, const float* pivot, const float* pin) {
  return exports::Guard([&] {
    return Handle(
        scene::CreateJointSlider(Body(parent, "parent"), Body(child, "child"), In(pivot, "pivot"), In(pin, "pin")));
  });
}
ENGINE_EXPORT void* CreateJointFixed(void* parent, void* child, const float* pivot) {
  return exports::Guard([&] {
    const TVec3 at = pivot ? In(pivot, "pivot") : TVec3{};
    return Handle(scene::CreateJointFixed(Body(parent, "parent"), Body(child, "child"), at));
  });
}
ENGINE_EXPORT int SetBallJointLimits(void* joint, float cone, float twist1, float twist2) {
  return exports::Do([&] { scene::SetBallJointLimits(Joint(joint), cone, twist1, twist2); });
}
ENGINE_EXPORT int SetHingeJointLimits(void* joint, float minimum, float maximum) {
  return exports::Do([&] { scene::SetHingeJointLimits(Joint(joint), minimum, maximum); });
}
ENGINE_EXPORT int SetSliderJointLimits(void* joint, float minimum, float maximum) {
  return exports::Do([&] { scene::SetSliderJointLimits(Joint(joint), minimum, maximum); });
}
ENGINE_EXPORT int SetJointStiffness(void* joint, float stiffness) {
  return exports::Do([&] { scene::SetJointStiffness(Joint(joint), stiffness); });
}
ENGINE_EXPORT int SetJointCollisionMode(void* joint, int mode) {
  return exports::Do([&] { scene::SetJointCollisionMode(Joint(joint), mode); });
}
ENGINE_EXPORT int FreeJoint(void* joint) {
  return exports::Do([&] { scene::FreeJoint(Joint(joint)); });
}
