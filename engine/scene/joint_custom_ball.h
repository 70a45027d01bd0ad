// TJointCustomBall: a ball-and-socket joint of the joint library, with a
// cone limit about its pin and a twist limit.
#pragma once

#include "engine/scene/joint_custom.h"

namespace engine {

class TJointCustomBall : public TJointCustom {
  ENGINE_CLASS(TJointCustomBall)
 public:
  // The cone's half angle in degrees; the two twist values reach the joint
  // library as they are given.
  virtual void SetLimits(float cone, float twist1, float twist2);

  // Null when the joint library is not available. A missing pivot is the
  // parent's position, a missing pin points from the child to the parent.
  static Ref<TJointCustomBall> Create(TBody& parent, TBody& child, const TVec3* pivot, const TVec3* pin);
};

}  // namespace engine
