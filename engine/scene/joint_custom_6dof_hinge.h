// TJointCustom6DOFHinge: a hinge of the joint library; the child turns
// about the pin, within angle limits when they are on.
#pragma once

#include "engine/scene/joint_custom_6dof.h"

namespace engine {

class TJointCustom6DOFHinge : public TJointCustom6DOF {
  ENGINE_CLASS(TJointCustom6DOFHinge)
 public:
  // Angle limits in degrees; 0 and 0 switch them off.
  virtual void SetLimits(float minimum, float maximum);

  // Null when the joint library is not available.
  static Ref<TJointCustom6DOFHinge> Create(TBody& parent, TBody& child, const TVec3& pivot, const TVec3& pin);
};

}  // namespace engine
