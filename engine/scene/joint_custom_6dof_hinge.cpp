/*
 * Registers the hinge's SetLimits for scripts and implements the hinge. Create loads the joint
 * library, validates the bodies, builds a frame from the pivot and pin, and attaches the library's
 * hinge handle.
 */
#include "engine/scene/joint_custom_6dof_hinge.h"

#include "engine/core/math_util.h"
#include "engine/scene/body.h"
#include "engine/physics/physics_binding.h"

namespace engine {

const ClassInfo& TJointCustom6DOFHinge::StaticClass() {
  return DescribeClass<TJointCustom6DOFHinge, TJointCustom6DOF>(
      "TJointCustom6DOFHinge", [](ClassBuilder<TJointCustom6DOFHinge>& b) {
        // The script call reads arguments 0 and 1 as numbers and narrows them to float. For
        // example, SetLimits(-45, 45) becomes -45 to 45 degrees before the radian conversion.
        b.Method("SetLimits", [](void* s, MethodCall& c) {
          ClassBuilder<TJointCustom6DOFHinge>::Self(s)->SetLimits(static_cast<float>(c.NumberArg(0)),
                                                                  static_cast<float>(c.NumberArg(1)));
        });
      });
}

void TJointCustom6DOFHinge::SetLimits(float minimum, float maximum) {
  if (!newtonJoint || !physics::JointLibraryLoaded()) return;
  // Exactly 0 and 0 switch the limits off; any other pair enables them.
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
  // The child body is given before the parent, in the same order as the other library joints.
  j->Attach(physics::CreateCustomHinge(frame.Pointer(), child.newtonBody, parent.newtonBody), parent, child);
  return j;
}

}  // namespace engine
