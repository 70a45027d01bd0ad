// TJointCustom6DOF: the base of the joint library's six-degree joints, of
// which the engine makes the hinge.
#pragma once

#include "engine/scene/joint.h"

namespace engine {

class TJointCustom6DOF : public TJoint {
  ENGINE_CLASS(TJointCustom6DOF)
 public:
  // Destroys the handle through the joint library, then frees as a joint.
  void Free() override;
};

}  // namespace engine
