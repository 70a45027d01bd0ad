// Joints of every kind: their lifetime and collision state, and the user
// joint, whose rows the host submits on every step.
#include <algorithm>
#include <cmath>

#include "physics/src/world.h"

namespace physics {
namespace {

// Softness added to a row per unit of missing stiffness.
constexpr float kRowSoftness = 0.5f;

// A constraint made of the linear rows its joint submitted this step.
class UserConstraint : public btTypedConstraint {
 public:
  // The child is Bullet's body A and the parent body B, so in getInfo2 m_rbA's centre of mass
  // pairs with pivot0 and m_rbB's with pivot1.
  UserConstraint(Joint* joint, btRigidBody& child, btRigidBody& parent)
      : btTypedConstraint(MAX_CONSTRAINT_TYPE, child, parent), joint_(joint) {}

  // Reports one solver row per row the joint submitted this step, which is zero when SubmitJoints
  // skipped the joint. nub counts the rest of six degrees: for example, 2 rows give nub 4, and 6
  // or more give 0.
  void getInfo1(btConstraintInfo1* info) override {
    info->m_numConstraintRows = int(joint_->rows.size());
    info->nub = std::max(0, 6 - info->m_numConstraintRows);
  }

  // Each row constrains the relative velocity of the two pivots along dir. The child gets +dir and
  // (pivot0 − centre)×dir, and the parent gets the negatives, which is the velocity of a point on
  // each body projected on dir.
  void getInfo2(btConstraintInfo2* info) override {
    const btVector3 ca = m_rbA.getCenterOfMassPosition(), cb = m_rbB.getCenterOfMassPosition();
    for (size_t i = 0; i < joint_->rows.size(); ++i) {
      const JointRow& r = joint_->rows[i];
      // Rows are rowskip floats apart in the solver's arrays, and only the first three floats of
      // each are written.
      const int s = int(i) * info->rowskip;
      const btVector3 ja = (r.pivot0 - ca).cross(r.dir), jb = (r.pivot1 - cb).cross(r.dir);
      for (int k = 0; k < 3; ++k) {
        info->m_J1linearAxis[s + k] = r.dir[k];
        info->m_J1angularAxis[s + k] = ja[k];
        // The second body's Jacobian arrays are written only when the solver supplies them.
        if (info->m_J2linearAxis) info->m_J2linearAxis[s + k] = -r.dir[k];
        if (info->m_J2angularAxis) info->m_J2angularAxis[s + k] = -jb[k];
      }
      // The error is the pivots' gap along dir, scaled by fps·erp and stiffness. For example,
      // pivots 0.1 apart along dir with stiffness 1 ask for a correcting speed of 0.1·fps·erp, and
      // stiffness 0 asks for none.
      const float stiffness = std::clamp(r.stiffness, 0.0f, 1.0f);
      info->m_constraintError[s] = info->fps * info->erp * stiffness * (r.pivot1 - r.pivot0).dot(r.dir);
      // cfm softens the row in proportion to missing stiffness: stiffness 1 gives 0, 0.6 gives
      // 0.2, and 0 gives 0.5.
      info->cfm[s] = (1.0f - stiffness) * kRowSoftness;
    }
  }

  // The user joint has no tunable parameters: every set is ignored and every get returns 0.
  void setParam(int, btScalar, int) override {}
  btScalar getParam(int, int) const override { return 0; }

 private:
  // Not owned; the joint holds this constraint in its constraint field, and DestroyJointNow resets
  // that before deleting the joint.
  Joint* joint_;
};

// Removes only the first entry equal to j; a list without j is left unchanged.
void Unlink(std::vector<Joint*>& list, Joint* j) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] == j) {
      list.erase(list.begin() + long(i));
      return;
    }
}

// The joint a joint function works on: contact joints are not accepted here.
Joint* Get(const void* handle, const char* fn) { return GetJoint(handle, fn); }

}  // namespace

// Resolves a handle through LookUp for the joint kind and casts the result; fn names the calling
// API function.
Joint* GetJoint(const void* handle, const char* fn) { return static_cast<Joint*>(LookUp(Kind::kJoint, handle, fn)); }

// Links the joint into three lists, the child's, the parent's when there is one and the world's,
// which DestroyJointNow later unlinks. The constraint is neither built nor added to the dynamics
// world here.
Joint* NewJoint(World* w, JointKind kind, Body* child, Body* parent) {
  auto* j = new Joint;
  j->kind = kind;
  j->world = w;
  j->child = child;
  j->parent = parent;
  j->handle = AddHandle(Kind::kJoint, j);
  child->joints.push_back(j);
  if (parent) parent->joints.push_back(j);
  w->joints.push_back(j);
  return j;
}

// A null parent ties the child to Bullet's shared fixed body, which anchors the child to the
// world.
btTypedConstraint* MakeUserConstraint(Joint* j) {
  btRigidBody& parent = j->parent ? *j->parent->rb : btTypedConstraint::getFixedBody();
  return new UserConstraint(j, *j->child->rb, parent);
}

// false leaves Bullet's own filter against collisions between the linked bodies off. Both bodies
// are woken so a sleeping body responds to the new constraint.
void AddJointToWorld(Joint* j) {
  j->world->dynamics->addConstraint(j->constraint.get(), false);
  j->inWorld = true;
  WakeUp(j->child);
  if (j->parent) WakeUp(j->parent);
}

// Returns at once for a joint that is not in the dynamics world, such as one still waiting on
// pendingJointAdd.
void RemoveJointFromWorld(Joint* j) {
  if (!j->inWorld) return;
  j->world->dynamics->removeConstraint(j->constraint.get());
  j->inWorld = false;
  WakeUp(j->child);
  if (j->parent) WakeUp(j->parent);
}

// The constraint leaves the dynamics world before its object is released, and the list entries and
// handle are cleared before the joint itself is freed.
void DestroyJointNow(Joint* j) {
  RemoveJointFromWorld(j);
  Unlink(j->child->joints, j);
  if (j->parent) Unlink(j->parent->joints, j);
  Unlink(j->world->joints, j);
  RemoveHandle(j->handle);
  j->constraint.reset();
  delete j;
}

// During a world update the joint is only marked dying, its handle dropped so API calls stop
// resolving it, and it is queued on pendingJointDestroy. A second call returns early because dying
// is already set.
void DestroyJoint(Joint* j) {
  if (j->dying) return;
  if (!j->world->inUpdate) return DestroyJointNow(j);
  j->dying = true;
  RemoveHandle(j->handle);
  j->world->pendingJointDestroy.push_back(j);
}

// Scanning a's joints is enough because NewJoint puts each joint in both its bodies' lists. A
// joint blocks the pair when it is not dying, has collision state 0 and links a and b in either
// order.
bool JointBlocksCollision(const Body* a, const Body* b) {
  for (const Joint* j : a->joints)
    if (!j->dying && j->collisionState == 0 &&
        ((j->child == a && j->parent == b) || (j->child == b && j->parent == a)))
      return true;
  return false;
}

// Runs each user joint that is in the world and not dying. It clears the joint's rows and resets
// row stiffness to 1, then lets its submit callback refill the rows through
// NewtonUserJointAddLinearRow.
void SubmitJoints(World* w) {
  for (size_t i = 0; i < w->joints.size(); ++i) {
    Joint* j = w->joints[i];
    if (j->kind != JointKind::kUser || j->dying || !j->inWorld) continue;
    j->rows.clear();
    j->rowStiffness = 1;
    // When both bodies sleep, or there is no callback, the joint keeps zero rows this step.
    bool awake = j->child->rb->isActive() || (j->parent && j->parent->rb->isActive());
    if (!awake || !j->submit) continue;
    // submitting names the one joint allowed to add rows, and it is cleared again after the
    // callback returns.
    w->submitting = j;
    j->submit(static_cast<const NewtonJoint*>(j->handle), w->timestep, 0);
    w->submitting = nullptr;
  }
}

}  // namespace physics

using namespace physics;

extern "C" {

// Returns null when a handle fails to resolve or the bodies are not two distinct bodies of this
// world. A null parentBody anchors the child to the world.
PHYSICS_API NewtonJoint* NewtonConstraintCreateUserJoint(const NewtonWorld* world, int maxDOF,
                                                         NewtonUserBilateralFunc submitConstraint,
                                                         NewtonUserBilateralGetInfoFunc, const NewtonBody* childBody,
                                                         const NewtonBody* parentBody) {
  World* w = GetWorld(world, __func__);
  Body* child = GetBody(childBody, __func__);
  Body* parent = parentBody ? GetBody(parentBody, __func__) : nullptr;
  // The parentBody && !parent test tells a bad parent handle apart from no parent at all.
  if (!w || !child || (parentBody && !parent)) return nullptr;
  if (child->world != w || (parent && parent->world != w) || parent == child) {
    Log("%s: the bodies must be two different bodies of this world", __func__);
    return nullptr;
  }
  Joint* j = NewJoint(w, JointKind::kUser, child, parent);
  j->submit = submitConstraint;
  // A negative maxDOF becomes 0, so the joint can never hold a row.
  j->maxDOF = std::max(maxDOF, 0);
  j->constraint.reset(MakeUserConstraint(j));
  // Mid-update the joint is queued on pendingJointAdd instead of being added to the dynamics world
  // directly.
  if (w->inUpdate)
    w->pendingJointAdd.push_back(j);
  else
    AddJointToWorld(j);
  return static_cast<NewtonJoint*>(j->handle);
}

// Accepted only from this joint's own submit callback. Rows beyond maxDOF, and directions whose
// squared length is not above 1e-12 or is not finite, are dropped without a message. Each row
// keeps the rowStiffness current when it is added.
PHYSICS_API void NewtonUserJointAddLinearRow(const NewtonJoint* joint, const float* pivot0, const float* pivot1,
                                             const float* dir) {
  Joint* j = Get(joint, __func__);
  if (!j || !pivot0 || !pivot1 || !dir) return;
  if (j->world->submitting != j) {
    Log("%s: rows can only be added while the joint submits them", __func__);
    return;
  }
  if (int(j->rows.size()) >= j->maxDOF) return;
  btVector3 d = ToVector(dir);
  // The !(x > ε) form also rejects a NaN length.
  if (!(d.length2() > 1e-12f) || !std::isfinite(d.length2())) return;
  j->rows.push_back(JointRow{ToVector(pivot0), ToVector(pivot1), d.normalized(), j->rowStiffness});
}

// Non-finite stiffness is ignored, and other values are clamped to [0, 1], so 1.5 becomes 1. It
// affects only rows added afterwards and is reset to 1 every step.
PHYSICS_API void NewtonUserJointSetRowStiffness(const NewtonJoint* joint, float stiffness) {
  Joint* j = Get(joint, __func__);
  if (j && std::isfinite(stiffness)) j->rowStiffness = std::clamp(stiffness, 0.0f, 1.0f);
}

PHYSICS_API void NewtonJointSetUserData(const NewtonJoint* joint, void* userData) {
  if (Joint* j = Get(joint, __func__)) j->userData = userData;
}

PHYSICS_API void* NewtonJointGetUserData(const NewtonJoint* joint) {
  Joint* j = Get(joint, __func__);
  return j ? j->userData : nullptr;
}

// While contacts are processed, the address of the world's contactJoint stands for the current
// contact pair, so it is checked before the handle table.
PHYSICS_API NewtonBody* NewtonJointGetBody0(const NewtonJoint* joint) {
  World* w = SteppingWorld();
  if (w && w->inContacts && joint == reinterpret_cast<const NewtonJoint*>(&w->contactJoint))
    return HandleOf(w->contactJoint.body0);
  Joint* j = Get(joint, __func__);
  return j ? HandleOf(j->child) : nullptr;
}

PHYSICS_API NewtonBody* NewtonJointGetBody1(const NewtonJoint* joint) {
  World* w = SteppingWorld();
  if (w && w->inContacts && joint == reinterpret_cast<const NewtonJoint*>(&w->contactJoint))
    return HandleOf(w->contactJoint.body1);
  Joint* j = Get(joint, __func__);
  return j ? HandleOf(j->parent) : nullptr;
}

PHYSICS_API void NewtonJointSetCollisionState(const NewtonJoint* joint, int state) {
  // Any nonzero state stores 1. State 0 makes JointBlocksCollision report the linked pair as
  // blocked.
  if (Joint* j = Get(joint, __func__)) j->collisionState = state ? 1 : 0;
}

PHYSICS_API int NewtonJointGetCollisionState(const NewtonJoint* joint) {
  Joint* j = Get(joint, __func__);
  return j ? j->collisionState : 0;
}

// A joint of another world is refused with a message. Removal may be deferred, as described at
// DestroyJoint.
PHYSICS_API void NewtonDestroyJoint(const NewtonWorld* world, const NewtonJoint* joint) {
  if (!joint) return;
  World* w = GetWorld(world, __func__);
  Joint* j = Get(joint, __func__);
  if (!w || !j) return;
  if (j->world != w) {
    Log("%s: the joint belongs to another world", __func__);
    return;
  }
  DestroyJoint(j);
}

}  // extern "C"
