// Bodies: a Bullet rigid body whose frame sits at the centre of mass, with
// the body's origin, mass, sleep and damping settings kept as the interface
// sees them.
#include <algorithm>
#include <cmath>

#include "physics/src/world.h"

namespace physics {
namespace {

// Passed to setSleepingThresholds for every body at creation; Bullet lets a body fall asleep once
// its linear and angular speeds stay below these.
constexpr float kSleepLinear = 0.2f;   // units per second
constexpr float kSleepAngular = 0.25f; // radians per second

// Radius used for continuous collision: half the smallest extent.
float SweptRadius(const Body* b) {
  btVector3 lo, hi;
  // The box is taken at the identity transform, so the extents are in the collision's own frame,
  // offset included. The body's centre-of-mass wrapper is not included. For example, extents 2 x
  // 0.5 x 1 give a radius of 0.25. The 0.01 floor keeps the radius at 0.005 or more.
  b->collision->shape->getAabb(btTransform::getIdentity(), lo, hi);
  btVector3 e = hi - lo;
  return 0.5f * std::max(std::min({e.x(), e.y(), e.z()}), 0.01f);
}

// With ccd off, both Bullet values are 0, which turns continuous collision off. With ccd on, the
// motion threshold is the swept radius and the swept sphere is 80% of it, so r = 0.25 gives a
// sphere radius of 0.2.
void ApplyCcd(Body* b) {
  float r = b->ccd ? SweptRadius(b) : 0.0f;
  b->rb->setCcdMotionThreshold(r);
  b->rb->setCcdSweptSphereRadius(r * 0.8f);
}

// Only dynamic bodies are touched, and a sleeping body is left asleep, so changing autoSleep never
// wakes anything. ACTIVE_TAG lets the body sleep later and DISABLE_DEACTIVATION keeps it awake.
// Clearing the deactivation time restarts the sleep countdown.
void ApplyActivation(Body* b) {
  if (!b->Dynamic()) return;
  if (b->rb->getActivationState() == ISLAND_SLEEPING) return;
  b->rb->forceActivationState(b->autoSleep ? ACTIVE_TAG : DISABLE_DEACTIVATION);
  b->rb->setDeactivationTime(0);
}

// Wakes the dynamic bodies whose boxes meet a static body's box, so that what
// rests on a moved static body notices.
void WakeNeighbours(Body* b) {
  struct Wake : btBroadphaseAabbCallback {
    // Returning true keeps the broadphase visiting the remaining overlaps. BodyOf gives null for
    // objects with no body pointer, and bodies that are already active are left alone.
    bool process(const btBroadphaseProxy* proxy) override {
      Body* o = BodyOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
      if (o && o->Dynamic() && !o->rb->isActive()) WakeUp(o);
      return true;
    }
  } wake;
  btVector3 lo, hi;
  // The box comes from the rigid body's current transform, so after a move it covers the new
  // place.
  b->rb->getAabb(lo, hi);
  b->world->broadphase->aabbTest(lo, hi, wake);
}

// The scale a matrix of the interface carries: the lengths of its x, y and
// z rows; none (1, 1, 1) for a matrix whose rows do not make a frame.
btVector3 ScaleOf(const float* m) {
  // Rows 0-2, 4-6 and 8-10 of the 16 floats are the frame's x, y and z rows, and each row's length
  // is that axis's scale; a row (2, 0, 0) gives sx = 2. If any one length is not finite or is
  // below 1e-6, all three fall back to 1.
  const btVector3 s(btVector3(m[0], m[1], m[2]).length(), btVector3(m[4], m[5], m[6]).length(),
                    btVector3(m[8], m[9], m[10]).length());
  for (int i = 0; i < 3; ++i)
    if (!std::isfinite(s[i]) || s[i] < 1e-6f) return btVector3(1, 1, 1);
  return s;
}

bool SameScale(const btVector3& a, const btVector3& b) {
  // The tolerance is relative: 1e-5 of the larger magnitude, per component. So 1.0 and 1.000005
  // match while 1.0 and 1.00002 do not. Two zeros match because 0 > 0 is false.
  for (int i = 0; i < 3; ++i)
    if (std::fabs(a[i] - b[i]) > 1e-5f * std::max(std::fabs(a[i]), std::fabs(b[i]))) return false;
  return true;
}

// The collision a body with this source and scale uses: a stretched copy
// (new, the body's own), or the source itself at unit scale and for what
// does not stretch.
Collision* InEffect(Collision* source, const btVector3& scale) {
  // Unit scale never copies. ScaledCopy returns null for kinds it cannot stretch, and the unscaled
  // source is then used.
  if (!SameScale(scale, btVector3(1, 1, 1)))
    if (Collision* copy = ScaledCopy(source, scale)) return copy;
  return source;
}

// Hands the collision in effect to the rigid body's retired list, which
// releases it once the rigid body is rebuilt.
void Retire(Body* b) {
  // The body holds a single reference to its source, so an extra one is taken when the source is
  // in effect. When the body's own copy is in effect, its reference moves to the list instead.
  // Either way the list owns exactly one reference, which ApplyStructure or DestroyBodyNow
  // releases.
  if (b->collision == b->source) Retain(b->collision);
  b->retired.push_back(b->collision);
}

void RemoveUser(Collision* c, const Body* b) {
  auto& users = c->users;
  // The match is swapped with the last entry, so the order of users is not kept. Only the first
  // match is removed, and a missing body changes nothing.
  for (size_t i = 0; i < users.size(); ++i)
    if (users[i] == b) {
      users[i] = users.back();
      users.pop_back();
      return;
    }
}

bool Finite(const float* v, int n) {
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(v[i])) return false;
  return true;
}

}  // namespace

btTransform Body::Origin() const {
  const btTransform& t = rb->getCenterOfMassTransform();
  // Bullet holds the centre-of-mass frame; the interface origin lies appliedCom behind it, rotated
  // into the world. With appliedCom (0, 1, 0), identity rotation and the centre at (5, 5, 5), the
  // origin is (5, 4, 5).
  return btTransform(t.getBasis(), t.getOrigin() - t.getBasis() * appliedCom);
}

void Body::SetOrigin(const btTransform& t) {
  // This is the inverse of Origin(). Setting the interpolation transform as well keeps
  // interpolated transforms from starting at the old place.
  btTransform c(t.getBasis(), t.getOrigin() + t.getBasis() * appliedCom);
  rb->setCenterOfMassTransform(c);
  rb->setInterpolationWorldTransform(c);
}

Body* GetBody(const void* handle, const char* fn) { return static_cast<Body*>(LookUp(Kind::kBody, handle, fn)); }

// A null object gives null; otherwise the result is the pointer stored by setUserPointer in
// NewtonCreateBody.
Body* BodyOf(const btCollisionObject* o) { return o ? static_cast<Body*>(o->getUserPointer()) : nullptr; }

// Unlike ApplyActivation, this wakes a sleeping body too.
void WakeUp(Body* b) {
  if (!b->Dynamic()) return;
  b->rb->forceActivationState(b->autoSleep ? ACTIVE_TAG : DISABLE_DEACTIVATION);
  b->rb->setDeactivationTime(0);
}

void ApplyStructure(Body* b) {
  // The origin is read before appliedCom changes, because Origin() depends on it; SetOrigin below
  // then keeps the interface origin where it was.
  btTransform origin = b->Origin();
  bool wasIn = b->inWorld;
  // The body leaves the world while its shape changes and comes back once the new shape and mass
  // are set.
  if (wasIn) RemoveFromWorld(b);
  // Static bodies apply no centre-of-mass offset, so their shape is never wrapped.
  btVector3 com = b->Dynamic() ? b->com : btVector3(0, 0, 0);
  b->wrapper.reset();
  btCollisionShape* shape = b->collision->shape;
  if (!com.fuzzyZero()) {
    b->wrapper = std::make_unique<btCompoundShape>(false, 1);
    // The collision sits at -com inside the wrapper; with com (0, 1, 0) it sits at (0, -1, 0) from
    // the centre-of-mass frame.
    b->wrapper->addChildShape(btTransform(btMatrix3x3::getIdentity(), -com), shape);
    shape = b->wrapper.get();
  }
  b->rb->setCollisionShape(shape);
  b->appliedCom = com;
  b->SetOrigin(origin);
  b->rb->setMassProps(b->mass, b->Dynamic() ? b->inertia : btVector3(0, 0, 0));
  b->rb->updateInertiaTensor();
  // A static body keeps zero mass and inertia and loses any velocity it had.
  if (!b->Dynamic()) {
    b->rb->setLinearVelocity(btVector3(0, 0, 0));
    b->rb->setAngularVelocity(btVector3(0, 0, 0));
  }
  ApplyCcd(b);
  if (wasIn) AddToWorld(b);
  if (b->Dynamic()) WakeUp(b);
  // Joints are rebuilt against the new frame; user joints and joints being destroyed are skipped.
  for (Joint* j : b->joints)
    if (j->kind != JointKind::kUser && !j->dying) RebuildConstraint(j);
  // Retired collisions are released last, once the rigid body no longer uses their shapes.
  for (Collision* c : b->retired) Release(c);
  b->retired.clear();
}

void Rescale(Body* b, const btVector3& scale) {
  // An unchanged scale returns before anything is retired, so setting a matrix with the same scale
  // triggers no rebuild.
  if (SameScale(scale, b->scale)) return;
  b->scale = scale;
  // The rigid body uses the old collision until it is rebuilt.
  Retire(b);
  b->collision = InEffect(b->source, scale);
  RequestStructure(b);
}

void RequestStructure(Body* b) {
  // Outside a step the rebuild happens at once. Inside a step the body is queued on
  // pendingStructure, and structureDirty keeps it from being queued twice.
  if (!b->world->inUpdate) return ApplyStructure(b);
  if (!b->structureDirty) {
    b->structureDirty = true;
    b->world->pendingStructure.push_back(b);
  }
}

void DestroyBodyNow(Body* b) {
  World* w = b->world;
  while (!b->joints.empty()) DestroyJointNow(b->joints.back());
  if (b->inWorld) RemoveFromWorld(b);
  (b->prev ? b->prev->next : w->first) = b->next;
  (b->next ? b->next->prev : w->last) = b->prev;
  --w->bodyCount;
  RemoveUser(b->source, b);
  RemoveHandle(b->handle);
  // The rigid body and wrapper go first so that no shape in use is freed. Then the body's copy,
  // its source reference and any retired collisions are released.
  b->rb.reset();
  b->wrapper.reset();
  if (b->collision != b->source) Release(b->collision);
  Release(b->source);
  for (Collision* c : b->retired) Release(c);
  delete b;
}

}  // namespace physics

using namespace physics;

extern "C" {

PHYSICS_API NewtonBody* NewtonCreateBody(const NewtonWorld* world, const NewtonCollision* collision,
                                         const float* matrix) {
  // The body starts with zero mass and inertia in Bullet. It is appended to the world's list, and
  // when made during a step it goes to pendingAdd instead of the dynamics world.
  World* w = GetWorld(world, __func__);
  Collision* c = GetCollision(collision, __func__);
  if (!w || !c) return nullptr;
  auto* b = new Body;
  b->world = w;
  b->serial = w->nextSerial++;
  // A body's own stretched collision given back stands for what it stretches.
  b->source = c->scaledFrom ? c->scaledFrom : c;
  Retain(b->source);
  b->source->users.push_back(b);
  // A null or non-finite matrix keeps the body's default scale and the identity placement.
  if (matrix && Finite(matrix, 16)) b->scale = ScaleOf(matrix);
  b->collision = InEffect(b->source, b->scale);
  btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, b->collision->shape, btVector3(0, 0, 0));
  b->rb = std::make_unique<btRigidBody>(info);
  b->rb->setUserPointer(b);
  b->rb->setSleepingThresholds(kSleepLinear, kSleepAngular);
  b->rb->setDamping(b->linearDamping, b->angularDamping);
  b->SetOrigin(matrix && Finite(matrix, 16) ? ToTransform(matrix) : btTransform::getIdentity());
  b->prev = w->last;
  (w->last ? w->last->next : w->first) = b;
  w->last = b;
  ++w->bodyCount;
  b->handle = AddHandle(Kind::kBody, b);
  if (w->inUpdate)
    w->pendingAdd.push_back(b);
  else
    AddToWorld(b);
  return HandleOf(b);
}

// A null body returns silently. A body from another world is logged and left alone.
PHYSICS_API void NewtonDestroyBody(const NewtonWorld* world, const NewtonBody* body) {
  if (!body) return;
  World* w = GetWorld(world, __func__);
  Body* b = GetBody(body, __func__);
  if (!w || !b) return;
  if (b->world != w) {
    Log("%s: the body belongs to another world", __func__);
    return;
  }
  // During a step the handle is removed at once, so further calls with it fail the lookup. The
  // joints go through DestroyJoint, and the body waits on pendingDestroy.
  if (!w->inUpdate) return DestroyBodyNow(b);
  // Inside the step: the handle dies now, the body at the end of the step.
  b->dying = true;
  RemoveHandle(b->handle);
  for (Joint* j : b->joints) DestroyJoint(j);
  w->pendingDestroy.push_back(b);
}

PHYSICS_API NewtonWorld* NewtonBodyGetWorld(const NewtonBody* body) {
  Body* b = GetBody(body, __func__);
  return b ? static_cast<NewtonWorld*>(b->world->handle) : nullptr;
}

PHYSICS_API void NewtonBodySetUserData(const NewtonBody* body, void* userData) {
  if (Body* b = GetBody(body, __func__)) b->userData = userData;
}

PHYSICS_API void* NewtonBodyGetUserData(const NewtonBody* body) {
  Body* b = GetBody(body, __func__);
  return b ? b->userData : nullptr;
}

PHYSICS_API void NewtonBodySetTransformCallback(const NewtonBody* body, NewtonSetTransformFunc callback) {
  if (Body* b = GetBody(body, __func__)) b->transformCallback = callback;
}

PHYSICS_API void NewtonBodySetForceAndTorqueCallback(const NewtonBody* body, NewtonApplyForceAndTorqueFunc callback) {
  if (Body* b = GetBody(body, __func__)) b->forceCallback = callback;
}

PHYSICS_API void NewtonBodySetMaterialGroupID(const NewtonBody* body, int id) {
  if (Body* b = GetBody(body, __func__)) b->group = id;
}

PHYSICS_API int NewtonBodyGetMaterialGroupID(const NewtonBody* body) {
  Body* b = GetBody(body, __func__);
  return b ? b->group : 0;
}

PHYSICS_API void NewtonBodySetMatrix(const NewtonBody* body, const float* matrix) {
  Body* b = GetBody(body, __func__);
  if (!b || !matrix) return;
  if (!Finite(matrix, 16)) {
    Log("%s: the matrix is not finite", __func__);
    return;
  }
  // The origin is set before Rescale, because Rescale may rebuild at once and ApplyStructure keeps
  // whatever Origin() says.
  b->SetOrigin(ToTransform(matrix));
  Rescale(b, ScaleOf(matrix));
  if (!b->inWorld) return;
  // The broadphase box is refreshed now. A moved dynamic body is woken; a moved static one wakes
  // the sleeping dynamic bodies its box meets.
  b->world->dynamics->updateSingleAabb(b->rb.get());
  if (b->Dynamic())
    WakeUp(b);
  else
    WakeNeighbours(b);
}

PHYSICS_API void NewtonBodyGetMatrix(const NewtonBody* body, float* matrix) {
  Body* b = GetBody(body, __func__);
  if (b && matrix) FromTransform(b->Origin(), matrix);
}

PHYSICS_API void NewtonBodySetMassMatrix(const NewtonBody* body, float mass, float Ixx, float Iyy, float Izz) {
  Body* b = GetBody(body, __func__);
  if (!b) return;
  if (!std::isfinite(mass) || !std::isfinite(Ixx) || !std::isfinite(Iyy) || !std::isfinite(Izz)) {
    Log("%s: mass and inertia must be finite", __func__);
    return;
  }
  bool wasDynamic = b->Dynamic();
  // Negative values clamp to 0, so -1 becomes 0.
  b->mass = std::max(mass, 0.0f);
  b->inertia = btVector3(std::max(Ixx, 0.0f), std::max(Iyy, 0.0f), std::max(Izz, 0.0f));
  // The fast path needs four things: static or dynamic unchanged, no offset to apply (zero com or
  // a static body), and no step running. It updates mass in place; any other case goes through
  // RequestStructure.
  if (wasDynamic == b->Dynamic() && (b->com.fuzzyZero() || !wasDynamic) && !b->world->inUpdate) {
    b->rb->setMassProps(b->mass, b->Dynamic() ? b->inertia : btVector3(0, 0, 0));
    b->rb->updateInertiaTensor();
    if (b->Dynamic()) WakeUp(b);
    return;
  }
  RequestStructure(b);
}

PHYSICS_API void NewtonBodyGetMassMatrix(const NewtonBody* body, float* mass, float* Ixx, float* Iyy, float* Izz) {
  Body* b = GetBody(body, __func__);
  if (!b) return;
  if (mass) *mass = b->mass;
  if (Ixx) *Ixx = b->inertia.x();
  if (Iyy) *Iyy = b->inertia.y();
  if (Izz) *Izz = b->inertia.z();
}

PHYSICS_API void NewtonBodySetCentreOfMass(const NewtonBody* body, const float* com) {
  Body* b = GetBody(body, __func__);
  if (!b || !com || !Finite(com, 3)) return;
  b->com = ToVector(com);
  // The centre is always stored, but only dynamic bodies rebuild, since static ones apply no
  // offset.
  if (b->Dynamic()) RequestStructure(b);
}

PHYSICS_API void NewtonBodyGetCentreOfMass(const NewtonBody* body, float* com) {
  Body* b = GetBody(body, __func__);
  if (b && com) FromVector(b->com, com);
}

PHYSICS_API void NewtonBodySetCollision(const NewtonBody* body, const NewtonCollision* collision) {
  Body* b = GetBody(body, __func__);
  Collision* c = GetCollision(collision, __func__);
  if (!b || !c) return;
  // A scaled copy stands for its source, and setting the current source again does nothing.
  if (c->scaledFrom) c = c->scaledFrom;
  if (c == b->source) return;
  // The rigid body uses the old shape until it is rebuilt (at the end of the
  // step when this runs inside one).
  Retire(b);
  RemoveUser(b->source, b);
  Release(b->source);
  Retain(c);
  c->users.push_back(b);
  b->source = c;
  b->collision = InEffect(c, b->scale);
  RequestStructure(b);
}

PHYSICS_API NewtonCollision* NewtonBodyGetCollision(const NewtonBody* body) {
  Body* b = GetBody(body, __func__);
  // The handle is that of the collision in effect, which may be the body's own scaled copy rather
  // than what was passed in.
  return b ? static_cast<NewtonCollision*>(b->collision->handle) : nullptr;
}

// Add accumulates into the stored force while Set replaces it. A non-finite vector is ignored.
PHYSICS_API void NewtonBodyAddForce(const NewtonBody* body, const float* force) {
  Body* b = GetBody(body, __func__);
  if (b && force && Finite(force, 3)) b->force += ToVector(force);
}

PHYSICS_API void NewtonBodyAddTorque(const NewtonBody* body, const float* torque) {
  Body* b = GetBody(body, __func__);
  if (b && torque && Finite(torque, 3)) b->torque += ToVector(torque);
}

PHYSICS_API void NewtonBodySetForce(const NewtonBody* body, const float* force) {
  Body* b = GetBody(body, __func__);
  if (b && force && Finite(force, 3)) b->force = ToVector(force);
}

PHYSICS_API void NewtonBodySetTorque(const NewtonBody* body, const float* torque) {
  Body* b = GetBody(body, __func__);
  if (b && torque && Finite(torque, 3)) b->torque = ToVector(torque);
}

PHYSICS_API void NewtonBodySetVelocity(const NewtonBody* body, const float* velocity) {
  Body* b = GetBody(body, __func__);
  // Ignored for bodies that are not dynamic and for non-finite input.
  if (!b || !velocity || !Finite(velocity, 3) || !b->Dynamic()) return;
  b->rb->setLinearVelocity(ToVector(velocity));
}

PHYSICS_API void NewtonBodyGetVelocity(const NewtonBody* body, float* velocity) {
  Body* b = GetBody(body, __func__);
  if (b && velocity) FromVector(b->rb->getLinearVelocity(), velocity);
}

PHYSICS_API void NewtonBodySetOmega(const NewtonBody* body, const float* omega) {
  Body* b = GetBody(body, __func__);
  if (!b || !omega || !Finite(omega, 3) || !b->Dynamic()) return;
  b->rb->setAngularVelocity(ToVector(omega));
}

PHYSICS_API void NewtonBodyGetOmega(const NewtonBody* body, float* omega) {
  Body* b = GetBody(body, __func__);
  if (b && omega) FromVector(b->rb->getAngularVelocity(), omega);
}

PHYSICS_API void NewtonBodySetLinearDamping(const NewtonBody* body, float damping) {
  Body* b = GetBody(body, __func__);
  if (!b || !std::isfinite(damping)) return;
  // Clamped to [0, 1], so 1.5 becomes 1.
  b->linearDamping = std::clamp(damping, 0.0f, 1.0f);
  b->rb->setDamping(b->linearDamping, b->angularDamping);
}

PHYSICS_API float NewtonBodyGetLinearDamping(const NewtonBody* body) {
  Body* b = GetBody(body, __func__);
  return b ? b->linearDamping : 0.0f;
}

PHYSICS_API void NewtonBodySetAngularDamping(const NewtonBody* body, const float* damping) {
  Body* b = GetBody(body, __func__);
  if (!b || !damping || !Finite(damping, 3)) return;
  // Bullet takes one angular damping, so the three are averaged before clamping: (0.1, 0.2, 0.3)
  // gives 0.2.
  b->angularDamping = std::clamp((damping[0] + damping[1] + damping[2]) / 3.0f, 0.0f, 1.0f);
  b->rb->setDamping(b->linearDamping, b->angularDamping);
}

PHYSICS_API void NewtonBodySetAutoSleep(const NewtonBody* body, int state) {
  Body* b = GetBody(body, __func__);
  if (!b) return;
  b->autoSleep = state != 0;
  ApplyActivation(b);
}

PHYSICS_API int NewtonBodyGetAutoSleep(const NewtonBody* body) {
  Body* b = GetBody(body, __func__);
  return b && b->autoSleep ? 1 : 0;
}

PHYSICS_API void NewtonBodySetFreezeState(const NewtonBody* body, int state) {
  Body* b = GetBody(body, __func__);
  if (!b || !b->Dynamic()) return;
  // Freezing zeroes both velocities and forces ISLAND_SLEEPING; unfreezing uses WakeUp, which
  // honours autoSleep.
  if (state) {
    b->rb->setLinearVelocity(btVector3(0, 0, 0));
    b->rb->setAngularVelocity(btVector3(0, 0, 0));
    b->rb->forceActivationState(ISLAND_SLEEPING);
  } else {
    WakeUp(b);
  }
}

PHYSICS_API int NewtonBodyGetFreezeState(const NewtonBody* body) {
  Body* b = GetBody(body, __func__);
  if (!b) return 0;
  // Bodies that are not dynamic always report 1.
  return !b->Dynamic() || !b->rb->isActive() ? 1 : 0;
}

PHYSICS_API int NewtonBodyGetSleepState(const NewtonBody* body) {
  Body* b = GetBody(body, __func__);
  if (!b) return 0;
  return !b->Dynamic() || !b->rb->isActive() ? 1 : 0;
}

PHYSICS_API void NewtonBodySetContinuousCollisionMode(const NewtonBody* body, unsigned state) {
  Body* b = GetBody(body, __func__);
  if (!b) return;
  b->ccd = state != 0;
  ApplyCcd(b);
}

PHYSICS_API int NewtonBodyGetContinuousCollisionMode(const NewtonBody* body) {
  Body* b = GetBody(body, __func__);
  return b && b->ccd ? 1 : 0;
}

PHYSICS_API void NewtonBodyGetAABB(const NewtonBody* body, float* p0, float* p1) {
  Body* b = GetBody(body, __func__);
  if (!b || !p0 || !p1) return;
  btVector3 lo, hi;
  // The rigid body's shape is used, wrapper included, at the centre-of-mass transform, so the box
  // is in world space.
  b->rb->getCollisionShape()->getAabb(b->rb->getWorldTransform(), lo, hi);
  FromVector(lo, p0);
  FromVector(hi, p1);
}

}  // extern "C"
