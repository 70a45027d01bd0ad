// The world's physics callbacks: the pair test that decides whether two
// bodies may collide in a step, and the contact handling that sets each
// contact's material from the two bodies, lets the collision-type table,
// terrain faces and the bodies' contact hooks remove it, and records the
// collision events the world dispatches at the end of its update.
//
// Both run inside the physics library's step, under its world lock. The
// body collision filter (a host function) is called without reclamation
// held off, so the entities in hand are held here: a filter that frees one
// (or collects) cannot destroy what the step still uses, and the physics
// library defers destroying bodies to the end of the step.
#include <exception>
#include <utility>

#include "engine/physics/collision_table.h"
#include "engine/physics/physics_binding.h"
#include "engine/platform/clock.h"
#include "engine/scene/body.h"
#include "engine/scene/collision_event_queue.h"
#include "engine/scene/entity.h"
#include "engine/scene/world.h"
#include "engine/scene/world_contacts.h"

namespace engine {

namespace {

std::exception_ptr& KeptError() {
  static auto* e = new std::exception_ptr;
  return *e;
}

// The physics world of a callback's body, locked for the length of the
// callback.
physics::WorldLock LockWorldOf(const NewtonBody* body) {
  return physics::WorldLock(body ? physics::NewtonBodyGetWorld(body) : nullptr);
}

void AddCallbackTime(TEntity& e, int since) {
  if (e.world) e.world->physicscallbacktime += platform::MilliSecsInt() - since;
}

// The body collision filter (callback id 101): (entity, other) -> 0 vetoes.
int PassesFilter(TEntity& e, TEntity& other) {
  using Filter = int (*)(void* entity, void* other);
  TEntity::HostCallback fn = e.collisionfilter;
  return !fn || reinterpret_cast<Filter>(fn)(&e, &other) != 0;
}

int PairTest(const NewtonBody* body0, const NewtonBody* body1) {
  const physics::WorldLock lock = LockWorldOf(body0);
  const int t0 = platform::MilliSecsInt();
  Ref<TEntity> e0(EntityOf(body0)), e1(EntityOf(body1));
  if (!e0 || !e1) return 0;
  if (!PassesFilter(*e0, *e1) || !PassesFilter(*e1, *e0)) return 0;
  // A filter may have freed either entity: a freed entity collides no more.
  if (!e0->valid || !e1->valid) return 0;
  int r = scene::CollisionResponseOf(e0->collisiontype, e1->collisiontype);
  AddCallbackTime(*e0, t0);
  if (e0->Hidden() || e1->Hidden() || e0->GetClass() == kClassController || e1->GetClass() == kClassController)
    r = 0;
  return r != 0 ? 1 : 0;
}

int ContactProcess(const NewtonMaterial* material, const NewtonBody* body0, const NewtonBody* body1, int thread) {
  const int t0 = platform::MilliSecsInt();
  Ref<TEntity> e0(EntityOf(body0)), e1(EntityOf(body1));
  if (!e0 || !e1) return 0;

  const scene::BodyContactSettings a = scene::ContactSettingsOf(*e0), b = scene::ContactSettingsOf(*e1);
  physics::NewtonMaterialSetContactElasticity(material, static_cast<float>(double(a.elasticity) * b.elasticity));
  physics::NewtonMaterialSetContactSoftness(material, static_cast<float>(double(a.softness) * b.softness));
  const float staticFriction = static_cast<float>(double(a.staticfriction) * b.staticfriction);
  const float kineticFriction = static_cast<float>(double(a.kineticfriction) * b.kineticfriction);
  for (int direction = 0; direction < 2; ++direction)
    physics::NewtonMaterialSetContactFrictionCoef(material, staticFriction, kineticFriction, direction);
  AddCallbackTime(*e0, t0);

  // Response 2: the pair reports its contacts but does not touch.
  int keep = scene::CollisionResponseOf(e0->collisiontype, e1->collisiontype) == 2 ? 0 : 1;
  TVec3 position, normal, force;
  physics::NewtonMaterialGetContactPositionAndNormal(material, position.Pointer(), normal.Pointer());
  const float speed = physics::NewtonMaterialGetContactNormalSpeed(material);

  // A terrain face of attribute 0 is a hole: the first terrain decides.
  if (keep) {
    const bool terrain = e0->GetClass() == kClassTerrain || e1->GetClass() == kClassTerrain;
    if (terrain && physics::NewtonMaterialGetContactFaceAttribute(material) == 0) keep = 0;
  }
  if (keep && e0->ContactProcessCallback && !e0->ContactProcessCallback(material, e0.get(), e1.get(), position, normal))
    keep = 0;
  if (keep && e1->ContactProcessCallback && !e1->ContactProcessCallback(material, e1.get(), e0.get(), position, normal))
    keep = 0;

  physics::NewtonMaterialGetContactForce(material, force.Pointer());
  // Events are recorded whether or not the contact stays.
  CollisionEventQueue::Instance().RecordPair(thread, *e0, *e1, position, normal, force, speed);
  return keep;
}

}  // namespace

namespace scene {

void KeepPhysicsCallbackError() {
  if (!KeptError()) KeptError() = std::current_exception();
}

void RethrowPhysicsCallbackError() {
  if (std::exception_ptr e = std::exchange(KeptError(), nullptr)) std::rethrow_exception(e);
}

}  // namespace scene

int TWorld::NewtonOnAABBOverlap(const NewtonMaterial*, const NewtonBody* body0, const NewtonBody* body1, int) {
  try {
    return PairTest(body0, body1);
  } catch (...) {
    scene::KeepPhysicsCallbackError();
    return 0;
  }
}

int TWorld::NewtonContactsProcess(const NewtonJoint* contactJoint, float timestep, int thread) {
  try {
    const NewtonBody* body0 = physics::NewtonJointGetBody0(contactJoint);
    const NewtonBody* body1 = physics::NewtonJointGetBody1(contactJoint);
    const physics::WorldLock lock = LockWorldOf(body0);
    NewtonContact* next = nullptr;
    for (NewtonContact* c = physics::NewtonContactJointGetFirstContact(contactJoint); c; c = next) {
      next = physics::NewtonContactJointGetNextContact(contactJoint, c);
      if (!NewtonContactProcess(physics::NewtonContactGetMaterial(c), body0, body1, timestep, thread))
        physics::NewtonContactJointRemoveContact(contactJoint, c);
    }
  } catch (...) {
    scene::KeepPhysicsCallbackError();
  }
  return 1;
}

int TWorld::NewtonContactProcess(const NewtonMaterial* material, const NewtonBody* body0, const NewtonBody* body1,
                                 float, int thread) {
  try {
    return ContactProcess(material, body0, body1, thread);
  } catch (...) {
    scene::KeepPhysicsCallbackError();
    return 0;
  }
}

}  // namespace engine
