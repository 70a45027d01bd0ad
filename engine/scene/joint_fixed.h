// TJointFixed: holds the child at the pose relative to the parent that it
// had when the joint was made. The engine submits the joint's six rows to
// the physics library itself on every step: three hold the child's origin
// at its anchor on the parent, three hold the child's axes to the parent's.
#pragma once

#include "engine/scene/joint.h"

namespace engine {

class TJointFixed : public TJoint {
  ENGINE_CLASS(TJointFixed)
 public:
  // Taken from the two bodies' physics matrices at creation.
  TVec3 childrelativeposition;   // the child's origin in the parent's space
  TVec3 childrelativeaxes[3];    // the world axes in the child's space
  TVec3 parentrelativeaxes[3];   // the world axes in the parent's space
  TMat4 oparentmat, ochildmat;   // the two global matrices at creation

  // How far from the anchor the axes rows take their points: long enough
  // that the rows act on the turn rather than on the anchor's rows, short
  // enough that float positions one arm out still resolve the turn finely.
  static constexpr float kAxisArm = 100.0f;

  // Submits the six rows of this step.
  virtual void SubmitConstraint(float timestep, int thread);

  // The physics library's row callback: finds the joint in the handle's
  // user data and submits its rows.
  static void NewtonUserBilateralCallBack(const NewtonJoint* handle, float timestep, int thread);
  // The pivot is accepted and not used: the child keeps its pose.
  static Ref<TJointFixed> Create(TBody& parent, TBody& child, const TVec3& pivot);
};

}  // namespace engine
