// The joints that the joint library makes and destroys: the ball and the
// slider (under TJointCustom) and the hinge (under TJointCustom6DOF, the
// library's six-degree joints). Each Create returns null when the joint
// library is not available.
#pragma once

#include "engine/scene/joint.h"

namespace engine {

//@lua class
class TJointCustom : public TJoint {
  ENGINE_CLASS(TJointCustom)
 public:
  // Destroys the handle through the joint library, then frees as a joint.
  //@lua void Free()
  void Free() override;
};

// A ball-and-socket joint with a cone limit about its pin and a twist limit.
//@lua class
class TJointCustomBall : public TJointCustom {
  ENGINE_CLASS(TJointCustomBall)
 public:
  // The cone's half angle in degrees; the two twist values reach the joint
  // library as they are given.
  //@lua void SetLimits(float cone, float twist1, float twist2)
  virtual void SetLimits(float cone, float twist1, float twist2);

  // A missing pivot is the parent's position, a missing pin points from the
  // child to the parent.
  static Ref<TJointCustomBall> Create(TBody& parent, TBody& child, const TVec3* pivot, const TVec3* pin);
};

// A slider: the child travels along the pin without turning, within limits
// when they are on.
//@lua class
class TJointCustomSlider : public TJointCustom {
  ENGINE_CLASS(TJointCustomSlider)
 public:
  // Travel limits in distances; a maximum below the minimum switches them
  // off, equal values hold the child at that place.
  //@lua void SetLimits(float minimum, float maximum)
  virtual void SetLimits(float minimum, float maximum);

  static Ref<TJointCustomSlider> Create(TBody& parent, TBody& child, const TVec3& pivot, const TVec3& pin);
};

//@lua class
class TJointCustom6DOF : public TJoint {
  ENGINE_CLASS(TJointCustom6DOF)
 public:
  // Destroys the handle through the joint library, then frees as a joint.
  void Free() override;
};

// A hinge: the child turns about the pin, within angle limits when they are
// on.
//@lua class
class TJointCustom6DOFHinge : public TJointCustom6DOF {
  ENGINE_CLASS(TJointCustom6DOFHinge)
 public:
  // Angle limits in degrees; 0 and 0 switch them off.
  //@lua void SetLimits(float minimum, float maximum)
  virtual void SetLimits(float minimum, float maximum);

  static Ref<TJointCustom6DOFHinge> Create(TBody& parent, TBody& child, const TVec3& pivot, const TVec3& pin);
};

}  // namespace engine
