/*
 * The joint library: ball-and-socket, hinge and slider joints between two
 * bodies of the physics library. It ships as libjointlibrary.so, a link to
 * libphysics.so; the engine loads it by that name at its first ball, hinge or
 * slider joint and binds JOINT_LIBRARY_FUNCTIONS by name.
 *
 * A pin-and-pivot frame is a matrix in the layout of physics.h whose x axis is
 * the pin and whose translation is the pivot, in world space at creation. The
 * handles are ordinary joints of the physics library: NewtonJointGetBody0 is
 * the child, NewtonJointSetCollisionState and NewtonDestroyJoint work on them
 * (new joints do not let their two bodies collide). A parent of 0 ties the
 * child to the world. Angles are radians; a twist or hinge angle is the
 * child's turn about the pin relative to the parent, positive by the right
 * hand rule; a slider position is the child's travel along the pin. Angles
 * and positions count from the pose at creation.
 */
#ifndef THORNBEAM_JOINTLIBRARY_H
#define THORNBEAM_JOINTLIBRARY_H

#include "physics/physics.h"

#ifdef __cplusplus
extern "C" {
#endif

#define JOINT_LIBRARY_FUNCTIONS(X)                                                                                 \
  X(NewtonJoint*, CreateCustomBallAndSocket, (const float* pinAndPivotFrame, const NewtonBody* child, const NewtonBody* parent)) /* free until limited */ \
  X(void, BallAndSocketSetConeAngle, (NewtonJoint* joint, float angle)) /* half angle of the cone around the pin; >= pi frees it */ \
  X(void, BallAndSocketSetTwistAngle, (NewtonJoint* joint, float minAngle, float maxAngle)) /* twist range about the pin */ \
  X(NewtonJoint*, CreateCustomHinge, (const float* pinAndPivotFrame, const NewtonBody* child, const NewtonBody* parent)) /* turns about the pin */ \
  X(void, HingeEnableLimits, (NewtonJoint* joint, int state)) /* 0 frees the angle, 1 applies the limits */      \
  X(void, HingeSetLimis, (NewtonJoint* joint, float minAngle, float maxAngle)) /* angle range, kept while disabled */ \
  X(NewtonJoint*, CreateCustomSlider, (const float* pinAndPivotFrame, const NewtonBody* child, const NewtonBody* parent)) /* slides along the pin, no turning */ \
  X(void, SliderEnableLimits, (NewtonJoint* joint, int state)) /* 0 frees the travel, 1 applies the limits */    \
  X(void, SliderSetLimis, (NewtonJoint* joint, float minDist, float maxDist)) /* travel range, kept while disabled */ \
  X(void, CustomDestroyJoint, (NewtonJoint* joint)) /* same as NewtonDestroyJoint */

#ifndef PHYSICS_NO_PROTOTYPES
#define JOINT_LIBRARY_DECLARE_FUNCTION(result, name, params) PHYSICS_API result name params;
JOINT_LIBRARY_FUNCTIONS(JOINT_LIBRARY_DECLARE_FUNCTION)
#undef JOINT_LIBRARY_DECLARE_FUNCTION
#endif

#ifdef __cplusplus
}
#endif

#endif /* THORNBEAM_JOINTLIBRARY_H */
