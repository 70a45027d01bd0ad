// TJointCustom: the base of the joints that the joint library makes and
// destroys (ball and slider; the hinge comes through TJointCustom6DOF).
#pragma once

#include "engine/scene/joint.h"

namespace engine {

class TJointCustom : public TJoint {
  ENGINE_CLASS(TJointCustom)
 public:
  // Destroys the handle through the joint library, then frees as a joint.
  void Free() override;
};

}  // namespace engine
