// The joint library: ball-and-socket (cone and twist limits), hinge and
// slider joints on Bullet's cone-twist, hinge and slider constraints. Frames
// are kept relative to each body's origin and placed at the current centre
// of mass whenever the constraint is refreshed.
#include <cmath>

#include "physics/src/world.h"

namespace physics {
namespace {

// Twice pi is wider than any angle in [−pi, pi], so a limit of this size never binds.
constexpr float kFree = 2 * SIMD_PI;  // a span no angle reaches

// Frames are stored relative to the body origin, but Bullet places them relative to the centre of
// mass, so the frame is shifted by −appliedCom. For example, appliedCom (0,1,0) moves a frame at
// (0,2,0) to (0,1,0). A null body keeps the frame unchanged.
btTransform AtCentreOfMass(const Body* b, const btTransform& frame) {
  if (!b) return frame;
  return btTransform(btMatrix3x3::getIdentity(), -b->appliedCom) * frame;
}

// Bullet's hinge turns about the frame's z axis; ours about the pin (x).
btTransform PinToZ(const btTransform& t) {
  // The rotation maps the new local z axis (0,0,1) onto the old x axis, so Bullet's hinge axis
  // lines up with the pin.
  return t * btTransform(btMatrix3x3(0, 0, 1, 1, 0, 0, 0, 1, 0));
}

btRigidBody& ParentBody(const Joint* j) { return j->parent ? *j->parent->rb : btTypedConstraint::getFixedBody(); }

// The parent is Bullet's body A and the child body B. Limits and centred frames are applied by
// RebuildConstraint, which Create calls right after this. The user kind yields null.
btTypedConstraint* Make(Joint* j) {
  btTransform fc = AtCentreOfMass(j->child, j->frameChild);
  btTransform fp = AtCentreOfMass(j->parent, j->frameParent);
  switch (j->kind) {
    case JointKind::kBall: return new btConeTwistConstraint(ParentBody(j), *j->child->rb, fp, fc);
    case JointKind::kHinge: return new btHingeConstraint(ParentBody(j), *j->child->rb, PinToZ(fp), PinToZ(fc), false);
    case JointKind::kSlider: return new btSliderConstraint(ParentBody(j), *j->child->rb, fp, fc, true);
    case JointKind::kUser: break;
  }
  return nullptr;
}

// Returns null both for a handle that does not resolve and for a joint of another kind, but logs
// only the second case.
Joint* LibraryJoint(const void* handle, JointKind kind, const char* fn) {
  Joint* j = GetJoint(handle, fn);
  if (j && j->kind != kind) {
    Log("%s: the joint is of another kind", fn);
    return nullptr;
  }
  return j;
}

// The frame is given in world space and stored in each body's origin space so it moves with the
// body. Without a parent, the parent frame stays in world space. For example, a child at (1,0,0)
// and an unrotated frame at (2,0,0) give frameChild origin (1,0,0).
NewtonJoint* Create(JointKind kind, const float* frame, const NewtonBody* childBody, const NewtonBody* parentBody,
                    const char* fn) {
  Body* child = GetBody(childBody, fn);
  Body* parent = parentBody ? GetBody(parentBody, fn) : nullptr;
  if (!child || (parentBody && !parent) || !frame) return nullptr;
  // There is no world argument here, so the joint joins the child's world.
  if ((parent && parent->world != child->world) || parent == child) {
    Log("%s: the bodies must be two different bodies of one world", fn);
    return nullptr;
  }
  btTransform f = ToTransform(frame);
  Joint* j = NewJoint(child->world, kind, child, parent);
  j->frameChild = child->Origin().inverse() * f;
  j->frameParent = parent ? parent->Origin().inverse() * f : f;
  j->constraint.reset(Make(j));
  // Runs before the constraint can enter the world, so the stored limits and centre-of-mass frames
  // are in place from the first step.
  RebuildConstraint(j);
  if (child->world->inUpdate)
    child->world->pendingJointAdd.push_back(j);
  else
    AddJointToWorld(j);
  return static_cast<NewtonJoint*>(j->handle);
}

}  // namespace

// Rebuilds Bullet's frames from the stored body-origin frames and reapplies the limits for the
// joint's kind, then wakes both bodies. Limits are put in order first, so swapped min and max give
// the same range.
void RebuildConstraint(Joint* j) {
  btTransform fc = AtCentreOfMass(j->child, j->frameChild);
  btTransform fp = AtCentreOfMass(j->parent, j->frameParent);
  float lo = std::min(j->limitMin, j->limitMax), hi = std::max(j->limitMin, j->limitMax);
  switch (j->kind) {
    case JointKind::kBall: {
      auto* c = static_cast<btConeTwistConstraint*>(j->constraint.get());
      // The twist range is centred by turning the parent's frame about the pin.
      float centre = j->twistLimited ? 0.5f * (lo + hi) : 0.0f;
      float twist = j->twistLimited ? 0.5f * (hi - lo) : kFree;
      btTransform turned = fp * btTransform(btQuaternion(btVector3(1, 0, 0), centre));
      c->setFrames(turned, fc);
      // A negative cone, or one of pi or more, leaves the swing unlimited.
      float cone = (j->cone < 0 || j->cone >= SIMD_PI) ? kFree : j->cone;
      // Both swing spans are equal, so the swing limit is a circular cone.
      c->setLimit(cone, cone, twist);
      break;
    }
    case JointKind::kHinge: {
      auto* h = static_cast<btHingeConstraint*>(j->constraint.get());
      h->setFrames(PinToZ(fp), PinToZ(fc));
      // Bullet measures the parent's turn against the child: the opposite sign.
      if (j->limitsEnabled)
        h->setLimit(-std::min(hi, SIMD_PI), -std::max(lo, -SIMD_PI));
      else
        h->setLimit(1, -1);
      break;
    }
    case JointKind::kSlider: {
      auto* s = static_cast<btSliderConstraint*>(j->constraint.get());
      s->setFrames(fp, fc);
      // A zero angular range locks rotation about the slide axis.
      s->setLowerAngLimit(0);
      s->setUpperAngLimit(0);
      // Lower 1 above upper −1 leaves Bullet's slider free along its axis.
      s->setLowerLinLimit(j->limitsEnabled ? lo : 1.0f);
      s->setUpperLinLimit(j->limitsEnabled ? hi : -1.0f);
      break;
    }
    case JointKind::kUser: break;
  }
  WakeUp(j->child);
  if (j->parent) WakeUp(j->parent);
}

}  // namespace physics

using namespace physics;

extern "C" {

PHYSICS_API NewtonJoint* CreateCustomBallAndSocket(const float* pinAndPivotFrame, const NewtonBody* child,
                                                   const NewtonBody* parent) {
  return Create(JointKind::kBall, pinAndPivotFrame, child, parent, __func__);
}

PHYSICS_API void BallAndSocketSetConeAngle(NewtonJoint* joint, float angle) {
  Joint* j = LibraryJoint(joint, JointKind::kBall, __func__);
  if (!j || !std::isfinite(angle)) return;
  // The sign is dropped, so −0.5 and 0.5 set the same cone.
  j->cone = std::fabs(angle);
  RebuildConstraint(j);
}

PHYSICS_API void BallAndSocketSetTwistAngle(NewtonJoint* joint, float minAngle, float maxAngle) {
  Joint* j = LibraryJoint(joint, JointKind::kBall, __func__);
  if (!j || !std::isfinite(minAngle) || !std::isfinite(maxAngle)) return;
  // Each end is held within ±pi, and setting a range turns twist limiting on.
  j->limitMin = std::max(minAngle, -SIMD_PI);
  j->limitMax = std::min(maxAngle, SIMD_PI);
  j->twistLimited = true;
  RebuildConstraint(j);
}

PHYSICS_API NewtonJoint* CreateCustomHinge(const float* pinAndPivotFrame, const NewtonBody* child,
                                           const NewtonBody* parent) {
  return Create(JointKind::kHinge, pinAndPivotFrame, child, parent, __func__);
}

PHYSICS_API void HingeEnableLimits(NewtonJoint* joint, int state) {
  Joint* j = LibraryJoint(joint, JointKind::kHinge, __func__);
  if (!j) return;
  j->limitsEnabled = state != 0;
  RebuildConstraint(j);
}

// Stored as given; RebuildConstraint orders and clamps them, and they bind only while limits are
// enabled.
PHYSICS_API void HingeSetLimis(NewtonJoint* joint, float minAngle, float maxAngle) {
  Joint* j = LibraryJoint(joint, JointKind::kHinge, __func__);
  if (!j || !std::isfinite(minAngle) || !std::isfinite(maxAngle)) return;
  j->limitMin = minAngle;
  j->limitMax = maxAngle;
  RebuildConstraint(j);
}

PHYSICS_API NewtonJoint* CreateCustomSlider(const float* pinAndPivotFrame, const NewtonBody* child,
                                            const NewtonBody* parent) {
  return Create(JointKind::kSlider, pinAndPivotFrame, child, parent, __func__);
}

PHYSICS_API void SliderEnableLimits(NewtonJoint* joint, int state) {
  Joint* j = LibraryJoint(joint, JointKind::kSlider, __func__);
  if (!j) return;
  j->limitsEnabled = state != 0;
  RebuildConstraint(j);
}

// Distances are stored as given and ordered in RebuildConstraint, with no clamping. They bind only
// while limits are enabled.
PHYSICS_API void SliderSetLimis(NewtonJoint* joint, float minDist, float maxDist) {
  Joint* j = LibraryJoint(joint, JointKind::kSlider, __func__);
  if (!j || !std::isfinite(minDist) || !std::isfinite(maxDist)) return;
  j->limitMin = minDist;
  j->limitMax = maxDist;
  RebuildConstraint(j);
}

// Takes a joint of any kind, the user joint included, and removes it through DestroyJoint, which
// may defer the removal.
PHYSICS_API void CustomDestroyJoint(NewtonJoint* joint) {
  if (!joint) return;
  if (Joint* j = GetJoint(joint, __func__)) DestroyJoint(j);
}

}  // extern "C"
