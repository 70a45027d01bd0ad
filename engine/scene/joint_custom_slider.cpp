/*
 * Wraps the joint library's slider for the scene. Create loads the library, checks the two bodies
 * and builds one frame from the pivot and pin. It then creates the library joint and attaches it
 * to the two bodies. SetLimits works on that attached handle and switches the library's travel
 * limits on or off. StaticClass gives scripts SetLimits with two numeric arguments.
 */
#include "engine/scene/joint_custom_slider.h"

#include "engine/scene/body.h"
#include "engine/physics/physics_binding.h"

namespace engine {

const ClassInfo& TJointCustomSlider::StaticClass() {
  return DescribeClass<TJointCustomSlider, TJointCustom>(
      "TJointCustomSlider", [](ClassBuilder<TJointCustomSlider>& b) {
        b.Method("SetLimits", [](void* s, MethodCall& c) {
          ClassBuilder<TJointCustomSlider>::Self(s)->SetLimits(static_cast<float>(c.NumberArg(0)),
                                                               static_cast<float>(c.NumberArg(1)));
        });
      });
}

void TJointCustomSlider::SetLimits(float minimum, float maximum) {
  // Without a handle or a loaded library the call does nothing, and no limit is stored for later.
  if (!newtonJoint || !physics::JointLibraryLoaded()) return;
  // For example, (2, 1) switches the limits off. (1, 1) switches them on with both ends at 1.
  if (maximum < minimum) {
    physics::SliderEnableLimits(newtonJoint, 0);
    return;
  }
  physics::SliderEnableLimits(newtonJoint, 1);
  physics::SliderSetLimis(newtonJoint, minimum, maximum);
}

Ref<TJointCustomSlider> TJointCustomSlider::Create(TBody& parent, TBody& child, const TVec3& pivot,
                                                   const TVec3& pin) {
  // A failed load returns null before CheckBodies, so the bodies go unchecked in that case.
  if (!physics::LoadJointLibrary()) return nullptr;
  CheckBodies(parent, child);
  const TMat4 frame = PinAndPivotFrame(pivot, pin);
  Ref<TJointCustomSlider> j = New<TJointCustomSlider>();
  // The library gets the child body first and the parent second.
  j->Attach(physics::CreateCustomSlider(frame.Pointer(), child.newtonBody, parent.newtonBody), parent, child);
  return j;
}

}  // namespace engine
