// Worlds and their step: forces from the bodies' callbacks, one fixed step of
// a Bullet world with the pair test asked for every touching pair and the
// contacts handed out between collision detection and solving, then the
// transform callbacks and the changes that callbacks asked for.
#include "physics/src/world.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "physics/src/height_field_shape.h"

namespace physics {

World* g_stepping = nullptr;

namespace {

// Frees the cached contacts of a pair at once.
void Drop(btBroadphasePair& pair, btDispatcher& dispatcher) {
  if (!pair.m_algorithm) return;
  pair.m_algorithm->~btCollisionAlgorithm();
  dispatcher.freeCollisionAlgorithm(pair.m_algorithm);
  pair.m_algorithm = nullptr;
}

int SolverIterations(int model) {
  if (model <= 0) return 30;
  if (model == 1) return 10;
  return std::min(model, 64);
}

void RunPending(World* w) {
  // Work on copies: what runs here may queue nothing new, but stay safe.
  auto adds = std::move(w->pendingAdd);
  auto structures = std::move(w->pendingStructure);
  auto jointAdds = std::move(w->pendingJointAdd);
  auto jointDestroys = std::move(w->pendingJointDestroy);
  auto destroys = std::move(w->pendingDestroy);
  w->pendingAdd.clear(), w->pendingStructure.clear(), w->pendingJointAdd.clear();
  w->pendingJointDestroy.clear(), w->pendingDestroy.clear();
  for (Body* b : adds)
    if (!b->dying) AddToWorld(b);
  for (Body* b : structures) {
    b->structureDirty = false;
    if (!b->dying) ApplyStructure(b);
  }
  for (Joint* j : jointAdds)
    if (!j->dying) AddJointToWorld(j);
  for (Joint* j : jointDestroys) DestroyJointNow(j);
  for (Body* b : destroys) DestroyBodyNow(b);
}

}  // namespace

Dispatcher::Dispatcher(btCollisionConfiguration* configuration, World* world)
    : btCollisionDispatcher(configuration), world_(world) {
  setNearCallback(&Dispatcher::Near);
}

bool Dispatcher::needsCollision(const btCollisionObject* a, const btCollisionObject* b) {
  Body* ba = BodyOf(a);
  Body* bb = BodyOf(b);
  if (ba && bb && (ba->dying || bb->dying || JointBlocksCollision(ba, bb))) return false;
  return btCollisionDispatcher::needsCollision(a, b);
}

void Dispatcher::Near(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info) {
  auto& self = static_cast<Dispatcher&>(d);
  World* w = self.world_;
  auto* oa = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  auto* ob = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  Body* a = BodyOf(oa);
  Body* b = BodyOf(ob);
  if (!a || !b || a->dying || b->dying || JointBlocksCollision(a, b)) return Drop(pair, d);
  // Pairs at rest keep their cache and are not asked.
  if (!d.btCollisionDispatcher::needsCollision(oa, ob)) return;
  MaterialPair* m = w->Pair(a->group, b->group);
  if (!m->collidable) return Drop(pair, d);
  if (m->aabbOverlap) {
    w->pairView = MaterialView{m, nullptr};
    w->inPairTest = true;
    int keep = m->aabbOverlap(reinterpret_cast<const NewtonMaterial*>(&w->pairView), HandleOf(a), HandleOf(b), 0);
    w->inPairTest = false;
    if (!keep || a->dying || b->dying) return Drop(pair, d);
  }
  btCollisionDispatcher::defaultNearCallback(pair, d, info);
}

DynamicsWorld::DynamicsWorld(World* world)
    : btDiscreteDynamicsWorld(world->dispatcher.get(), world->broadphase.get(), world->solver.get(),
                              world->configuration.get()),
      world_(world) {}

void DynamicsWorld::Step(float timestep) {
  internalSingleStepSimulation(timestep);
  clearForces();
}

void DynamicsWorld::performDiscreteCollisionDetection() {
  // Height fields change in place: what was found on a surface that moved
  // since is gone before the pairs are looked at again.
  DropStaleHeightFieldContacts(*getDispatcher());
  btDiscreteDynamicsWorld::performDiscreteCollisionDetection();
  ProcessContacts(world_);
  SubmitJoints(world_);
}

btTransform ToTransform(const float* m) {
  btVector3 x(m[0], m[1], m[2]), y(m[4], m[5], m[6]);
  btTransform t;
  t.setOrigin(btVector3(m[12], m[13], m[14]));
  if (x.length2() < 1e-20f || y.length2() < 1e-20f || x.cross(y).length2() < 1e-20f * x.length2() * y.length2()) {
    t.setBasis(btMatrix3x3::getIdentity());
    return t;
  }
  x.normalize();
  btVector3 z = x.cross(y).normalized();
  y = z.cross(x);
  // Columns are the axes.
  t.setBasis(btMatrix3x3(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z()));
  return t;
}

void FromTransform(const btTransform& t, float* m) { t.getOpenGLMatrix(m); }

MaterialPair* World::Pair(int a, int b) {
  if (a == 0 && b == 0) return defaultPair;
  uint32_t lo = uint32_t(std::min(a, b)), hi = uint32_t(std::max(a, b));
  return &pairs[(uint64_t(lo) << 32) | hi];
}

World* GetWorld(const void* handle, const char* fn) { return static_cast<World*>(LookUp(Kind::kWorld, handle, fn)); }

void AddToWorld(Body* b) {
  World* w = b->world;
  w->dynamics->addRigidBody(b->rb.get());
  b->rb->setGravity(btVector3(0, 0, 0));
  b->inWorld = true;
  if (b->Dynamic()) {
    b->dynamicIndex = int(w->dynamicBodies.size());
    w->dynamicBodies.push_back(b);
  }
}

void RemoveFromWorld(Body* b) {
  World* w = b->world;
  w->dynamics->removeRigidBody(b->rb.get());
  b->inWorld = false;
  if (b->dynamicIndex >= 0) {
    Body* last = w->dynamicBodies.back();
    w->dynamicBodies[b->dynamicIndex] = last;
    last->dynamicIndex = b->dynamicIndex;
    w->dynamicBodies.pop_back();
    b->dynamicIndex = -1;
  }
}

namespace {

void DestroyWorldNow(World* w) {
  while (!w->joints.empty()) DestroyJointNow(w->joints.back());
  while (w->first) DestroyBodyNow(w->first);
  RemoveHandle(w->handle);
  delete w;
}

}  // namespace

void FreeLiveObjects() {
  // Worlds first: their bodies and joints let go of their collisions. Then
  // the collisions, each released until it goes, those that no other
  // collision holds first: a compound or scene lets go of its members as it
  // goes.
  for (void* w : LiveObjects(Kind::kWorld)) DestroyWorldNow(static_cast<World*>(w));
  for (std::vector<void*> live = LiveObjects(Kind::kCollision); !live.empty(); live = LiveObjects(Kind::kCollision)) {
    std::set<const Collision*> held;
    for (void* o : live) {
      const Collision* c = static_cast<const Collision*>(o);
      held.insert(c->children.begin(), c->children.end());
      if (c->scene)
        for (const SceneProxy* p : c->scene->proxies)
          if (p) held.insert(p->member);
    }
    const auto top =
        std::find_if(live.begin(), live.end(), [&](void* o) { return !held.count(static_cast<Collision*>(o)); });
    if (top == live.end()) return;  // members held in a ring: cannot happen with counted references
    Release(static_cast<Collision*>(*top));
  }
}

}  // namespace physics

using namespace physics;

extern "C" {

PHYSICS_API NewtonWorld* NewtonCreate(void) {
  auto* w = new World;
  // Bullet keeps a pool of contact manifolds and one of pair algorithms,
  // made and written through at creation, and takes memory from the heap
  // once a pool is used up. Its default of 4096 each cost every world about
  // 5 MB and tens of milliseconds to create (every page of the pools is
  // touched), where most worlds hold a few dozen pairs.
  btDefaultCollisionConstructionInfo pools;
  pools.m_defaultMaxPersistentManifoldPoolSize = 128;
  pools.m_defaultMaxCollisionAlgorithmPoolSize = 128;
  w->configuration = std::make_unique<btDefaultCollisionConfiguration>(pools);
  // Several points per convex pair (against triangles too), so that resting
  // shapes stand on a face rather than on one point.
  w->configuration->setConvexConvexMultipointIterations(3, 3);
  w->dispatcher = std::make_unique<Dispatcher>(w->configuration.get(), w);
  w->broadphase = std::make_unique<btDbvtBroadphase>();
  w->solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  w->dynamics = std::make_unique<DynamicsWorld>(w);
  w->dynamics->setGravity(btVector3(0, 0, 0));
  w->dynamics->setForceUpdateAllAabbs(false);
  w->dynamics->getSolverInfo().m_numIterations = SolverIterations(w->solverModel);
  w->defaultPair = &w->pairs[0];
  w->handle = AddHandle(Kind::kWorld, w);
  return static_cast<NewtonWorld*>(w->handle);
}

PHYSICS_API void NewtonDestroy(const NewtonWorld* world) {
  if (!world) return;
  World* w = GetWorld(world, __func__);
  if (!w) return;
  if (w->inUpdate) {
    Log("%s: a world cannot be destroyed from inside its own step", __func__);
    return;
  }
  DestroyWorldNow(w);
}


PHYSICS_API void NewtonSetWorldSize(const NewtonWorld* world, const float* minPoint, const float* maxPoint) {
  World* w = GetWorld(world, __func__);
  if (!w || !minPoint || !maxPoint) return;
  w->sizeMin = ToVector(minPoint);
  w->sizeMax = ToVector(maxPoint);
}

PHYSICS_API void NewtonSetSolverModel(const NewtonWorld* world, int model) {
  if (World* w = GetWorld(world, __func__)) {
    w->solverModel = model;
    w->dynamics->getSolverInfo().m_numIterations = SolverIterations(model);
  }
}

PHYSICS_API void NewtonSetFrictionModel(const NewtonWorld* world, int) { GetWorld(world, __func__); }

PHYSICS_API void NewtonSetPlatformArchitecture(const NewtonWorld* world, int) { GetWorld(world, __func__); }

PHYSICS_API void NewtonSetThreadsCount(const NewtonWorld* world, int) { GetWorld(world, __func__); }

PHYSICS_API int NewtonGetThreadsCount(const NewtonWorld* world) { return GetWorld(world, __func__) ? 1 : 0; }

PHYSICS_API void NewtonUpdate(const NewtonWorld* world, float timestep) {
  World* w = GetWorld(world, __func__);
  if (!w) return;
  if (g_stepping) {
    Log("%s: a world cannot be stepped from inside a step", __func__);
    return;
  }
  if (!std::isfinite(timestep) || !(timestep > 0)) {
    Log("%s: the time step must be positive", __func__);
    return;
  }
  g_stepping = w;
  w->inUpdate = true;
  w->timestep = timestep;

  // Forces, from the callbacks of the awake bodies.
  for (size_t i = 0; i < w->dynamicBodies.size(); ++i) {
    Body* b = w->dynamicBodies[i];
    b->wasActive = b->rb->isActive();
    if (b->wasActive && !b->dying && b->forceCallback) b->forceCallback(HandleOf(b), timestep, 0);
  }
  for (Body* b : w->dynamicBodies) {
    if (b->wasActive && !b->dying) {
      if (!b->force.fuzzyZero()) b->rb->applyCentralForce(b->force);
      if (!b->torque.fuzzyZero()) b->rb->applyTorque(b->torque);
    }
    b->force.setZero();
    b->torque.setZero();
  }

  w->dynamics->Step(timestep);

  // Bodies that left the world's box freeze where they are.
  for (Body* b : w->dynamicBodies) {
    const btBroadphaseProxy* proxy = b->rb->getBroadphaseHandle();
    if (!b->rb->isActive() || !proxy) continue;
    const btVector3 &lo = proxy->m_aabbMin, &hi = proxy->m_aabbMax;
    if (hi.x() < w->sizeMin.x() || hi.y() < w->sizeMin.y() || hi.z() < w->sizeMin.z() ||
        lo.x() > w->sizeMax.x() || lo.y() > w->sizeMax.y() || lo.z() > w->sizeMax.z()) {
      b->rb->setLinearVelocity(btVector3(0, 0, 0));
      b->rb->setAngularVelocity(btVector3(0, 0, 0));
      b->rb->forceActivationState(ISLAND_SLEEPING);
    }
  }

  // The bodies that moved report their new matrices.
  float m[16];
  for (size_t i = 0; i < w->dynamicBodies.size(); ++i) {
    Body* b = w->dynamicBodies[i];
    if (b->dying || !b->transformCallback || !(b->wasActive || b->rb->isActive())) continue;
    FromTransform(b->Origin(), m);
    b->transformCallback(HandleOf(b), m, 0);
  }

  w->inUpdate = false;
  g_stepping = nullptr;
  RunPending(w);
}

PHYSICS_API void NewtonInvalidateCache(const NewtonWorld* world) {
  World* w = GetWorld(world, __func__);
  if (!w) return;
  if (w->inUpdate) {
    Log("%s: the cache cannot be dropped from inside a step", __func__);
    return;
  }
  struct Cleaner : btOverlapCallback {
    btDispatcher* dispatcher;
    bool processOverlap(btBroadphasePair& pair) override {
      Drop(pair, *dispatcher);
      return false;
    }
  } cleaner;
  cleaner.dispatcher = w->dispatcher.get();
  w->broadphase->getOverlappingPairCache()->processAllOverlappingPairs(&cleaner, w->dispatcher.get());
  w->solver->reset();
}

PHYSICS_API void NewtonWorldCriticalSectionLock(const NewtonWorld* world) {
  if (World* w = GetWorld(world, __func__)) {
    w->lock.lock();
    ++w->lockDepth;
  }
}

PHYSICS_API void NewtonWorldCriticalSectionUnlock(const NewtonWorld* world) {
  World* w = GetWorld(world, __func__);
  if (!w) return;
  if (w->lockDepth == 0) {
    Log("%s: the world is not locked", __func__);
    return;
  }
  --w->lockDepth;
  w->lock.unlock();
}

PHYSICS_API void NewtonWorldSetUserData(const NewtonWorld* world, void* userData) {
  if (World* w = GetWorld(world, __func__)) w->userData = userData;
}

PHYSICS_API void* NewtonWorldGetUserData(const NewtonWorld* world) {
  World* w = GetWorld(world, __func__);
  return w ? w->userData : nullptr;
}

PHYSICS_API int NewtonWorldGetBodyCount(const NewtonWorld* world) {
  World* w = GetWorld(world, __func__);
  return w ? w->bodyCount : 0;
}

PHYSICS_API NewtonBody* NewtonWorldGetFirstBody(const NewtonWorld* world) {
  World* w = GetWorld(world, __func__);
  if (!w) return nullptr;
  Body* b = w->first;
  while (b && b->dying) b = b->next;
  return HandleOf(b);
}

PHYSICS_API NewtonBody* NewtonWorldGetNextBody(const NewtonWorld* world, const NewtonBody* body) {
  World* w = GetWorld(world, __func__);
  Body* b = GetBody(body, __func__);
  if (!w || !b) return nullptr;
  if (b->world != w) {
    Log("%s: the body belongs to another world", __func__);
    return nullptr;
  }
  b = b->next;
  while (b && b->dying) b = b->next;
  return HandleOf(b);
}

PHYSICS_API void NewtonWorldForEachBodyInAABBDo(const NewtonWorld* world, const float* p0, const float* p1,
                                                NewtonBodyIteratorFunc callback, void* userData) {
  World* w = GetWorld(world, __func__);
  if (!w || !p0 || !p1 || !callback) return;
  struct Collect : btBroadphaseAabbCallback {
    std::vector<void*> handles;
    bool process(const btBroadphaseProxy* proxy) override {
      Body* b = BodyOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
      if (b && !b->dying) handles.push_back(b->handle);
      return true;
    }
  } collect;
  btVector3 lo = ToVector(p0), hi = ToVector(p1);
  w->broadphase->aabbTest(Min(lo, hi), Max(lo, hi), collect);
  // The callback may destroy bodies: each handle is checked again before use.
  for (void* h : collect.handles)
    if (FindHandle(Kind::kBody, h)) callback(static_cast<const NewtonBody*>(h), userData);
}

}  // extern "C"
