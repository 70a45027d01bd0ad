/*
 * Ties scene entities to the physics library's rigid bodies and carries poses and forces between
 * the two. A TBody owns at most one library body, made from its shape's collision. Library calls
 * here are guarded by Live() or the library checks. Without a library body, an entity still keeps
 * its mass, force and torque locally. Forces collect on the entity and reach the library in its
 * force callback, which clears them. The transform callback stores each step's matrix in nextmat
 * and the one before in prevmat, and Tween blends them for display. Shapes loaded from files are
 * shared through TBodyRef, which is counted per instance and keyed by the resolved path.
 */
#include "engine/scene/body.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <random>

#include "engine/core/abstract_path.h"
#include "engine/core/log.h"
#include "engine/core/math_util.h"
#include "engine/physics/physics_binding.h"
#include "engine/platform/apptime.h"
#include "engine/scene/group.h"
#include "engine/scene/joint.h"
#include "engine/scene/space_transform.h"
#include "engine/scene/world.h"
#include "engine/surface/surface.h"
#include "include/engine.h"

namespace engine {

const ClassInfo& TBody::StaticClass() {
  return DescribeClass<TBody, TEntity>("TBody");
}

namespace {

// Room for the moved bodies of one update (8 rows of 100000).
constexpr int kActiveBodyRow = 100000;
// A thread's slots start at thread × 100000, and AddToActiveList refuses any place at or past
// 800000. Example: thread 7 with 99999 bodies still fits; thread 8 never does.
constexpr int kActiveBodyTotal = 800000;
// The callback id of a body's collision filter.
constexpr int kCallbackCollisionFilter = ENGINE_CALLBACK_COLLISION_FILTER;

// The physics library reports matrices without scale (its collision is
// stretched instead): a moved body keeps the scale of its axes.
void KeepScale(TMat4& m, const TVec3& scale) {
  // Multiplies each of the first three 4-float rows by its axis's scale (row 0 by x, row 1 by y,
  // row 2 by z); the translation is left alone.
  float* r = m.Pointer();
  for (int axis = 0; axis < 3; ++axis)
    for (int k = 0; k < 3; ++k) r[4 * axis + k] *= scale.Pointer()[axis];
}

std::map<std::string, Ref<TBodyRef>>& BodyReferences() {
  // Created on first use and never deleted, so it stays usable during program shutdown.
  static auto* m = new std::map<std::string, Ref<TBodyRef>>;
  return *m;
}

float RandomPhase() {
  // One generator serves all bodies and is seeded once. Each body gets a phase in [0, 360) for its
  // buoyancy wave.
  static std::minstd_rand rng(std::random_device{}());
  return std::uniform_real_distribution<float>(0.0f, 360.0f)(rng);
}

TVec3 DegreesToRadians(const TVec3& v) { return {engine::DegToRad(v.x), engine::DegToRad(v.y), engine::DegToRad(v.z)}; }
TVec3 RadiansToDegrees(const TVec3& v) { return {engine::RadToDeg(v.x), engine::RadToDeg(v.y), engine::RadToDeg(v.z)}; }

TBody* BodyOf(const NewtonBody* nb) {
  // Gives null when the entity stored with the library body is not a TBody.
  return dynamic_cast<TBody*>(EntityOf(nb));
}

}  // namespace

const ClassInfo& TBodyRef::StaticClass() {
  return DescribeClass<TBodyRef, Object>("TBodyRef", [](auto&) {});
}

// Bodies do not follow the scene graph and are pickable. With a world, a body joins the body list
// and keeps that link for Free; with a world and its root, it also joins the root group.
TBody::TBody() {
  useSceneGraph = 0;
  ispickable = 1;
  buoyancyoffset = RandomPhase();
  if (world) bodieslink = world->bodies->AddFirst(this);
  SetKey("class", "Body");
  if (world && world->root) SetGroup(world->root.get(), 0);
}

// False when there is no library body or the library is not loaded. Library calls below that need
// the body check this first.
bool TBody::Live() const { return newtonBody && physics::LibraryLoaded(); }

// A non-zero global means v is already in world space; otherwise it is turned from body space into
// world space as a direction.
TVec3 TBody::ToWorld(const TVec3& v, int global) const { return global ? v : TFormVector(v, this, nullptr); }

LinkRef TBody::AddToGroup(TGroup& g) { return g.bodies->AddFirst(this); }

void TBody::Free() {
  // The local Ref holds the body while it leaves its lists. Joints go first, then the library
  // body, then the list link. The shared reference's count drops next, freeing the reference at
  // zero, and the entity's own Free runs last.
  Ref<TBody> hold(this);
  ClearJoints();
  isactive = 0;
  FreeNewtonBody();
  bodieslink.Remove();
  shape.reset();
  newtonBody = nullptr;
  if (Ref<TBodyRef> r = std::move(reference)) {
    if (--r->refcount <= 0) r->Free();
  }
  TEntity::Free();
}

void TBody::UpdateMatrix(int updateChildren) {
  TEntity::UpdateMatrix(updateChildren);
  // The library body is then set to the entity's freshly updated matrix.
  if (Live()) physics::NewtonBodySetMatrix(newtonBody, mat.Pointer());
}

void TBody::DoUpdateMatrixStuff() {
  Ref<TBody> hold(this);
  TEntity::DoUpdateMatrixStuff();
  if (joints->IsEmpty()) return;
  // After the entity's update, each joint that has an UpdateMatrixCallback receives it, in list
  // order.
  for (auto& j : joints->Items<TJoint>())
    if (j->UpdateMatrixCallback) j->UpdateMatrixCallback(*j);
}

void TBody::ClearJoints() {
  Ref<TBody> hold(this);
  for (auto& j : joints->Items<TJoint>()) j->Free();
  // Each joint is freed, and the list is then replaced by a new empty one.
  joints = NewList();
}

void TBody::SetNewtonBodyMatrix() {
  // Does nothing while TWorld::PhysicsUpdating() is true. Otherwise it sets prev and next to the
  // current pose, so Tween shows no motion until the next step.
  if (TWorld::PhysicsUpdating()) return;
  if (Live()) physics::NewtonBodySetMatrix(newtonBody, mat.Pointer());
  prevquat = nextquat = quaternion;
  prevmat = nextmat = mat;
}

void TBody::SetCallback(HostCallback fn, int id) {
  // The collision filter callback is kept on the body itself; every other id goes to the entity.
  if (id == kCallbackCollisionFilter)
    collisionfilter = fn;
  else
    TEntity::SetCallback(fn, id);
}

void TBody::UpdateAABB() {
  // A live body takes its box from the library, in world space; otherwise the entity computes its
  // own box.
  if (!Live()) {
    TEntity::UpdateAABB();
    return;
  }
  float p0[3], p1[3];
  physics::NewtonBodyGetAABB(newtonBody, p0, p1);
  aabb = TAABB{};
  aabb.x0 = p0[0];
  aabb.y0 = p0[1];
  aabb.z0 = p0[2];
  aabb.x1 = p1[0];
  aabb.y1 = p1[1];
  aabb.z1 = p1[2];
  aabb.Update();
  UpdateOctreeNode();
  // A child only marks its parents' recursive boxes stale; a root body's recursive box is simply
  // its own box.
  if (parent)
    InvalidateRecursiveAABB();
  else
    recursiveaabb = aabb;
  OctreeEntryChanged();
}

Ref<TEntity> TBody::Copy(int recursive) {
  Ref<TBody> b = New<TBody>();
  CopyTo(*b, recursive);
  // The copy keeps the source's path, while CopyTo shares its shape.
  b->path = path;
  return b;
}

void TBody::CopyTo(TEntity& target, int recursive) {
  // A target that is not a body goes to RuntimeError. Mass is set before CreateNewtonBody, because
  // that call applies the stored mass. Swept mode and the centre of mass are copied only when both
  // bodies are live.
  auto* t = dynamic_cast<TBody*>(&target);
  if (!t) RuntimeError("Copy target is not a body");
  t->mass = mass;
  t->shape = shape;
  t->CreateNewtonBody(shape.get());
  t->buoyant = buoyant;
  if (Live() && t->Live()) {
    if (GetSweptCollisionMode()) t->SetSweptCollisionMode(1);
    float c[3];
    physics::NewtonBodyGetCentreOfMass(newtonBody, c);
    physics::NewtonBodySetCentreOfMass(t->newtonBody, c);
  }
  TEntity::CopyTo(target, recursive);
  // The copied orientation reaches the copy's own library body too, or the
  // first step would carry the copy back to where it was made.
  t->SetNewtonBodyMatrix();
  // Both poses of the copy are the source's current pose, so Tween starts without motion.
  t->nextquat = t->prevquat = quaternion;
  t->nextmat = t->prevmat = mat;
}

Ref<TBody> TBody::Create(TShape* shape) {
  Ref<TBody> b = New<TBody>();
  // Adds no parent. A null shape gives a body without a library body.
  b->CreateNewtonBody(shape);
  return b;
}

void TBody::CreateNewtonBody(TShape* s) {
  FreeNewtonBody();
  // No collision, no library body: every library call then does nothing.
  if (!s || !s->newtonCollision || !world || !world->newtonWorld || !physics::LibraryLoaded()) {
    shape = s;
    return;
  }
  newtonBody = physics::NewtonCreateBody(world->newtonWorld, s->newtonCollision, nullptr);
  if (!newtonBody) return;
  // The entity pointer is stored as user data, and BodyOf reads it back in the callbacks.
  physics::NewtonBodySetUserData(newtonBody, static_cast<TEntity*>(this));
  physics::NewtonBodySetTransformCallback(newtonBody, &TBody::NewtonSetTransform);
  physics::NewtonBodySetForceAndTorqueCallback(newtonBody, &TBody::NewtonApplyForceAndTorque);
  physics::NewtonBodySetMaterialGroupID(newtonBody, world->NewtonDefaultGroupID);
  // SetMass gives the new library body the stored mass, with inertia from its collision. The
  // centre of mass then comes from the collision's inertial origin.
  SetMass(mass);
  shape = s;
  SetNewtonBodyMatrix();
  float inertia[3], origin[3];
  physics::NewtonConvexCollisionCalculateInertialMatrix(s->newtonCollision, inertia, origin);
  physics::NewtonBodySetCentreOfMass(newtonBody, origin);
  centerofmass = {origin[0], origin[1], origin[2]};
}

int TBody::RayCast(const TVec3& start, const TVec3& end, TVec3& position, TVec3& normal) {
  if (!shape || !shape->newtonCollision || !physics::LibraryLoaded()) return 0;
  // The collision knows only its own space: bring the world points into it.
  const TVec3 p0 = TFormPoint(start, nullptr, this), p1 = TFormPoint(end, nullptr, this);
  float n[3] = {0, 0, 0};
  int attribute = 0;
  const float t = physics::NewtonCollisionRayCast(shape->newtonCollision, &p0.x, &p1.x, n, &attribute);
  // The library returns the hit as a fraction along the ray, and above 1 means no hit. Example:
  // 0.25 from (0,0,0) to (0,0,8) puts the position at (0,0,2).
  if (t > 1) return 0;
  position = start * (1 - t) + end * t;
  // The normal is taken back from body space to world space.
  normal = TFormNormal(TVec3{n[0], n[1], n[2]}, this, nullptr);
  return 1;
}

float TBody::GetMass() {
  if (!Live()) return mass;
  float m = 0, ix = 0, iy = 0, iz = 0;
  physics::NewtonBodyGetMassMatrix(newtonBody, &m, &ix, &iy, &iz);
  // For a live body, the library's mass replaces the stored one.
  mass = m;
  return m;
}

void TBody::SetMass(float m) {
  // Any old mass that truncates to 0 counted as static: one strictly between
  // -1 and 1. Compared as a float, since a script's mass may lie beyond
  // int's range or be no number at all (neither counts as static).
  const bool wasStatic = std::fabs(mass) < 1;
  mass = m;
  if (!Live()) return;
  float inertia[3], origin[3];
  physics::NewtonConvexCollisionCalculateInertialMatrix(physics::NewtonBodyGetCollision(newtonBody), inertia, origin);
  // The unit inertia is scaled by m. Example: inertia (2,2,2) with mass 3 gives (6,6,6).
  physics::NewtonBodySetMassMatrix(newtonBody, m, inertia[0] * m, inertia[1] * m, inertia[2] * m);
  // A body that goes from static to a positive mass has its matrix set again.
  if (wasStatic && m > 0) SetMatrix(mat);
}

void TBody::SetMassCenter(const TVec3& c) {
  centerofmass = c;
  if (Live()) physics::NewtonBodySetCentreOfMass(newtonBody, &c.x);
}

void TBody::Reset() {
  // Velocity and spin are zeroed, the body jumps to resetmatrix, and Fix records that matrix as
  // the reset pose again.
  nextmat = prevmat = mat;
  force = torque = TVec3{};
  if (Live()) {
    const float zero[3] = {0, 0, 0};
    physics::NewtonBodySetVelocity(newtonBody, zero);
    physics::NewtonBodySetOmega(newtonBody, zero);
  }
  SetMatrix(resetmatrix);
  Fix();
}

void TBody::Fix() { resetmatrix = mat; }

void TBody::SetFriction(float s, float k) {
  staticfriction = s;
  kineticfriction = k;
}

void TBody::SetDamping(float linear, float angular) {
  if (!Live()) return;
  physics::NewtonBodySetLinearDamping(newtonBody, linear);
  // Angular damping is clamped below at 0.0001 and applied equally to all three axes; linear
  // damping is passed on as given.
  const float a = std::max(angular, 0.0001f);
  const float v[3] = {a, a, a};
  physics::NewtonBodySetAngularDamping(newtonBody, v);
}

void TBody::SetAutoSleepMode(int mode) {
  if (Live()) physics::NewtonBodySetAutoSleep(newtonBody, mode);
}
void TBody::Freeze() {
  if (Live()) physics::NewtonBodySetFreezeState(newtonBody, 1);
}
void TBody::Unfreeze() {
  if (Live()) physics::NewtonBodySetFreezeState(newtonBody, 0);
}
int TBody::Frozen() const { return Live() ? physics::NewtonBodyGetFreezeState(newtonBody) : 0; }
// A sleep state of 1 reads as inactive, 0.
int TBody::Active() const { return Live() ? 1 - physics::NewtonBodyGetSleepState(newtonBody) : 0; }
void TBody::SetSweptCollisionMode(int mode) {
  if (Live()) physics::NewtonBodySetContinuousCollisionMode(newtonBody, static_cast<unsigned>(mode));
}
int TBody::GetSweptCollisionMode() const {
  return Live() ? physics::NewtonBodyGetContinuousCollisionMode(newtonBody) : 0;
}

void TBody::SetVelocity(const TVec3& v, int global) {
  if (!Live()) return;
  const TVec3 w = ToWorld(v, global);
  // Live bodies only; setting a velocity also unfreezes the body.
  physics::NewtonBodySetVelocity(newtonBody, &w.x);
  Unfreeze();
}

void TBody::SetOmega(const TVec3& degrees, int global) {
  if (!Live()) return;
  // The caller's degrees become radians for the library.
  const TVec3 w = DegreesToRadians(ToWorld(degrees, global));
  physics::NewtonBodySetOmega(newtonBody, &w.x);
  Unfreeze();
}

void TBody::SetForce(const TVec3& v, int global) {
  // Force and torque are stored on the entity even without a library body; they reach the library
  // only in NewtonApplyForceAndTorque.
  force = ToWorld(v, global);
  Unfreeze();
}
void TBody::SetTorque(const TVec3& v, int global) {
  torque = ToWorld(v, global);
  Unfreeze();
}
void TBody::AddForce(const TVec3& v, int global) {
  force = force + ToWorld(v, global);
  Unfreeze();
}
void TBody::AddTorque(const TVec3& v, int global) {
  torque = torque + ToWorld(v, global);
  Unfreeze();
}

void TBody::AddForceAtPoint(const TVec3& f, const TVec3& point) {
  // The lever arm is measured from nextmat, the last stepped pose. The torque r × f is stored in
  // degrees, because stored torque is in degrees and the callback converts it back.
  const TVec3 r = point - nextmat.Translation();
  force = force + f;
  torque = torque + RadiansToDegrees(r.Cross(f));
  Unfreeze();
}

TVec3 TBody::GetVelocityAtPoint(const TVec3& point) {
  const TVec3 r = point - nextmat.Translation();
  // Velocity at a point, v − (r × ω), with ω converted to radians.
  const TVec3 w = DegreesToRadians(GetOmega(1));
  return GetVelocity(1).Minus(r.Cross(w));
}

TVec3 TBody::GetVelocity(int global) {
  if (Live()) physics::NewtonBodyGetVelocity(newtonBody, &velocity.x);
  // The stored velocity is refreshed from the library when live. A local answer turns it from
  // world space into body space.
  return global ? velocity : TFormVector(velocity, nullptr, this);
}

TVec3 TBody::GetOmega(int global) {
  TVec3 w;
  if (Live()) physics::NewtonBodyGetOmega(newtonBody, &w.x);
  w = RadiansToDegrees(w);
  return global ? w : TFormVector(w, nullptr, this);
}

TVec3 TBody::CalcOmega(const TVec3& rotation, float rate) {
  if (!Live()) return {};
  TMat4 m;
  physics::NewtonBodyGetMatrix(newtonBody, m.Pointer());
  TQuat q0 = m.Rotation();
  const TQuat q1 = EulerToQuat(rotation.x, rotation.y, rotation.z);
  // q0 is flipped when its dot product with the target is negative, so the shorter of the two
  // equal turns is used. dq yields an axis and an angle of 2·atan2(|v|, w) in degrees, and the
  // result is that axis times angle × rate. Example: a 90 degree gap at rate 0.5 gives a length of
  // 45.
  if (q1.x * q0.x + q1.y * q0.y + q1.z * q0.z + q1.w * q0.w < 0) q0 = {-q0.x, -q0.y, -q0.z, -q0.w};
  const TQuat dq = q1.Inverse().Times(q0);
  const TVec3 v{dq.x, dq.y, dq.z};
  const float len2 = v.x * v.x + v.y * v.y + v.z * v.z;
  if (len2 < 1e-10f) return {};
  const float len = std::sqrt(len2);
  const float angle = engine::RadToDeg(2.0f * std::atan2(len, dq.w));
  return v * (angle * rate / len);
}

TVec3 TBody::CalcVelocity(const TVec3& target, float rate) {
  if (!Live()) return {};
  TMat4 m;
  physics::NewtonBodyGetMatrix(newtonBody, m.Pointer());
  // Example: a body at (0,0,0) with target (10,0,0) and rate 0.5 gives (5,0,0).
  return (target - m.Translation()) * rate;
}

void TBody::Tween(float f) {
  Ref<TBody> hold(this);
  // The rotation is slerped and the position lerped between prevmat and nextmat by f; 0 shows the
  // previous step and 1 the latest. Example: f 0.5 between x 0 and x 4 gives x 2. The current
  // scale is put back on the rotation matrix.
  quaternion = prevquat.Slerp(nextquat, f);
  const TVec3 p = prevmat.Translation(), n = nextmat.Translation();
  const TVec3 s = mat.Scale();
  mat = TMat4::FromRotation(quaternion);
  KeepScale(mat, s);
  mat.tx = p.x * (1 - f) + n.x * f;
  mat.ty = p.y * (1 - f) + n.y * f;
  mat.tz = p.z * (1 - f) + n.z * f;
  UpdateLocalOrientation();
  localOrientationChanged = 1;
  DoUpdateMatrixStuff();
  UpdateChildren();
}

void TBody::AddToActiveList(int thread) {
  // Skipped for an already active body, with no world, or for a negative thread. The count is 0
  // when countActiveBodies has no entry for the thread.
  if (isactive || !world || thread < 0) return;
  const int count = thread < static_cast<int>(world->countActiveBodies.size()) ? world->countActiveBodies[thread] : 0;
  // Counted wide: a script may name any thread, and one past the table's
  // rows finds no place.
  if (std::int64_t{thread} * kActiveBodyRow + count >= kActiveBodyTotal) return;
  isactive = 1;
  world->AddActiveBody(thread, this);
}

void TBody::NewtonApplyForceAndTorque(const NewtonBody* nb, float, int) {
  TBody* b = BodyOf(nb);
  TWorld* w = TWorld::Current();
  if (!b || b->Hidden() || !w) return;
  // Gravity times mass joins the collected force when usegravity is set. Force and torque are both
  // handed over and cleared, so each step applies only what was added since the last one. Hidden
  // bodies receive nothing.
  if (b->usegravity != 0) b->force = b->force + w->gravity * b->mass;
  const TVec3 t = DegreesToRadians(b->torque);
  physics::NewtonBodyAddForce(nb, &b->force.x);
  physics::NewtonBodyAddTorque(nb, &t.x);
  b->force = b->torque = TVec3{};
  if (w->hasfluidplane && b->buoyant)
    physics::NewtonBodyAddBuoyancyForce(nb, w->fluiddensity, w->fluidLinearViscosity, w->fluidAngularViscosity,
                                        &w->gravity.x, &TBody::NewtonGetBuoyancyPlane2, b);
}

int TBody::NewtonGetBuoyancyPlane2(int, void* context, const float*, float* plane) {
  auto* b = static_cast<TBody*>(context);
  TWorld* w = TWorld::Current();
  if (!w) return 0;
  const TPlane& p = w->fluidplane;
  plane[0] = p.nx;
  plane[1] = p.ny;
  plane[2] = p.nz;
  // The plane's distance bobs with app time by sin(time / 10 + phase), in degrees, times half the
  // wave amplitude. Each body has its own phase.
  plane[3] = p.d + static_cast<float>(SinDeg(apptime::Time() / 10.0 + b->buoyancyoffset)) * w->fluidwaveamplitude * 0.5f;
  return 1;
}

void TBody::NewtonSetTransform(const NewtonBody* nb, const float* matrix, int thread) {
  TWorld* w = TWorld::Current();
  NewtonWorld* nw = w ? w->newtonWorld : nullptr;
  // The world's critical section is held for the whole callback; the Unlock guard releases it on
  // every return.
  if (nw) physics::NewtonWorldCriticalSectionLock(nw);
  struct Unlock {
    NewtonWorld* w;
    ~Unlock() {
      if (w) physics::NewtonWorldCriticalSectionUnlock(w);
    }
  } unlock{nw};
  TBody* b = BodyOf(nb);
  if (!b || !b->world) return;
  // The first callback of a new physics tick moves next into prev; later callbacks in the same
  // tick only overwrite next.
  if (b->updateTicks != b->world->updatePhysicsTicks) {
    b->updateTicks = b->world->updatePhysicsTicks;
    b->prevmat = b->nextmat;
    b->prevquat = b->nextquat;
  }
  // The library's 16 floats become the next matrix, which carries no scale.
  std::copy(matrix, matrix + 16, b->nextmat.Pointer());
  b->nextquat = b->nextmat.Rotation2();
  b->AddToActiveList(thread);
}

// ---- shared shapes ---------------------------------------------------------

void TBodyRef::Free() {
  // Removes this path from the shared map and drops the shape.
  BodyReferences().erase(path);
  shape.reset();
  path.clear();
}

Ref<TBody> TBodyRef::Instance(TEntity* parent) {
  // Each instance adds one to refcount, which TBody::Free takes back.
  ++refcount;
  Ref<TBody> b = TBody::Create(shape.get());
  b->reference = Ref<TBodyRef>(this);
  b->path = path;
  if (parent) b->SetParent(parent, 0);
  return b;
}

Ref<TBody> LoadBody(std::string_view path, TEntity* parent) {
  const std::string resolved = paths::AbstractPath(path);
  auto& refs = BodyReferences();
  // The map is keyed by the resolved path. An empty path never counts as a hit and fails with a
  // warning. A newly loaded shape is stored in the map before its first instance is made.
  if (auto it = refs.find(resolved); it != refs.end() && !resolved.empty()) return it->second->Instance(parent);
  log::Print("Loading body \"" + resolved + "\"...");
  if (resolved.empty()) {
    log::Warning("Failed to load body \"\". Path not found.");
    return nullptr;
  }
  Ref<TShape> shape = LoadShape(resolved);
  if (!shape) {
    log::Warning("Failed to load body \"" + resolved + "\".");
    return nullptr;
  }
  Ref<TBodyRef> r = New<TBodyRef>();
  r->path = resolved;
  r->shape = shape;
  refs[resolved] = r;
  return r->Instance(parent);
}

namespace {
Ref<TBody> Built(Ref<TShape> s, TEntity* parent) {
  Ref<TBody> b = TBody::Create(s.get());
  if (parent) b->SetParent(parent, 0);
  return b;
}
}  // namespace

Ref<TBody> CreateBodyPivot(TEntity* parent) { return Built(CreateShapeNull(), parent); }
Ref<TBody> CreateBodyBox(float w, float h, float d, TEntity* parent) { return Built(CreateShapeBox(w, h, d), parent); }
Ref<TBody> CreateBodyCylinder(float r, float h, TEntity* parent) {
  return Built(CreateShapeCylinder(r, h, nullptr), parent);
}
Ref<TBody> CreateBodyCone(float r, float h, TEntity* parent) { return Built(CreateShapeCone(r, h), parent); }
Ref<TBody> CreateBodySphere(float r, TEntity* parent) { return Built(CreateShapeSphere(r, nullptr), parent); }

Ref<TBody> CreateBodyTree(TSurface& surface, TEntity* parent) {
  Ref<TShape> s = surface.ToShape(nullptr);
  // Gives null when the surface yields no shape, or a shape without collision.
  if (!s || !s->newtonCollision) return nullptr;
  return Built(s, parent);
}

Ref<TBody> CreateBodyHull(TSurface& surface, TEntity* parent) {
  Ref<TShape> s = surface.ToHull(nullptr);
  if (!s || !s->newtonCollision) return nullptr;
  return Built(s, parent);
}

// ---- the world update's parts ---------------------------------------------

namespace scene {

void ShowMovedBody(TEntity& e, float fraction, int exact) {
  // An entity that is not a TBody but has a library body simply takes that body's matrix. A body
  // is tweened by fraction and, with exact, jumps to nextmat with its scale kept. Its velocity and
  // omega are then read back, and isactive is cleared so AddToActiveList can list it again.
  auto* b = dynamic_cast<TBody*>(&e);
  if (!b) {
    if (!e.newtonBody || !physics::LibraryLoaded()) return;
    TMat4 m = e.mat;
    physics::NewtonBodyGetMatrix(e.newtonBody, m.Pointer());
    e.SetMatrix(m);
    return;
  }
  b->Tween(fraction);
  if (exact) {
    const TVec3 s = b->mat.Scale();
    b->mat = b->nextmat;
    KeepScale(b->mat, s);
    b->UpdateLocalOrientation();
    b->localOrientationChanged = 1;
    b->DoUpdateMatrixStuff();
    b->UpdateChildren();
  }
  if (b->Live()) {
    physics::NewtonBodyGetVelocity(b->newtonBody, &b->velocity.x);
    physics::NewtonBodyGetOmega(b->newtonBody, &b->omega.x);
  }
  b->isactive = 0;
}

BodyContactSettings ContactSettingsOf(const TEntity& e) {
  auto* b = dynamic_cast<const TBody*>(&e);
  // An entity that is not a TBody gets default settings.
  if (!b) return {};
  return {b->elasticity, b->softness, b->staticfriction, b->kineticfriction};
}

}  // namespace scene

}  // namespace engine
