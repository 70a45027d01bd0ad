// The physics library's overhead: 1,000 boxes settling on a floor for 600
// steps, once through the library's C interface with engine-style callbacks
// (gravity from the force callback, matrices from the transform callback, a
// pair test and a contacts callback that sets each contact's material), and
// once as the same scene driven straight through Bullet. After the runs the
// ratio of the two times is printed (aim: at most 1.15).
#include <benchmark/benchmark.h>

#include "bench/ratio_reporter.h"
#include <btBulletDynamicsCommon.h>

#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "physics/physics.h"

namespace {

// Every count below uses kSide cubed: 1,000 boxes, numbered 0 to 999, and the floor's user data of
// 1,001.
constexpr int kSide = 10;      // 10 × 10 columns of 10 boxes
constexpr int kSteps = 600;
// 600 steps of 1/60 second simulate 10 seconds of settling in both benchmarks.
constexpr float kStep = 1.0f / 60.0f;
// The library side applies this as a force of mass times gravity in ApplyForce; Bullet gets it
// through setGravity.
constexpr float kGravity = -9.81f;

// The column is i % 10, so centres run from -7.5 to 6 in steps of 1.5, leaving 0.5 between unit
// boxes; for i = 23, (3 - 5) × 1.5 = -3.
float BoxX(int i) { return (i % kSide - kSide / 2) * 1.5f; }
// The layer is i / 100, stacked 1.1 apart; a layer-0 centre at 0.6 puts the box's bottom 0.1 above
// the floor's top at 0. For i = 999 the centre is 0.6 + 9 × 1.1 = 10.5.
float BoxY(int i) { return 0.6f + (i / (kSide * kSide)) * 1.1f; }
// The row is (i / 10) % 10; for i = 23 it is 2, giving (2 - 5) × 1.5 = -4.5.
float BoxZ(int i) { return ((i / kSide) % kSide - kSide / 2) * 1.5f; }

// Where the transform callback puts each box's matrix, as the engine keeps
// its bodies' next matrices.
std::vector<float> g_matrices;

// The mass is read on each call, so a force of mass × kGravity gives every box the same
// acceleration as Bullet's world gravity.
void ApplyForce(const NewtonBody* body, float, int) {
  float mass, ix, iy, iz;
  NewtonBodyGetMassMatrix(body, &mass, &ix, &iy, &iz);
  float f[3] = {0, kGravity * mass, 0};
  NewtonBodyAddForce(body, f);
}

// User data: box index + 1; the floor's is the number of boxes + 1.
void SetTransform(const NewtonBody* body, const float* m, int) {
  // Only boxes register this callback, so the index is 0 to 999 and the 16 floats land inside the
  // 16,000 that g_matrices holds.
  auto index = reinterpret_cast<uintptr_t>(NewtonBodyGetUserData(body)) - 1;
  std::copy(m, m + 16, &g_matrices[index * 16]);
}

// Like the engine's: bodies without an owner never collide.
int PairTest(const NewtonMaterial*, const NewtonBody* a, const NewtonBody* b, int) {
  // The user data is read under the world's lock, which is released before returning. Every body
  // here has nonzero user data, so every pair is kept.
  const NewtonWorld* w = NewtonBodyGetWorld(a);
  NewtonWorldCriticalSectionLock(w);
  int keep = NewtonBodyGetUserData(a) && NewtonBodyGetUserData(b) ? 1 : 0;
  NewtonWorldCriticalSectionUnlock(w);
  return keep;
}

// The squared values match Bullet's default combination of two bodies' settings by product:
// restitution 0.3 × 0.3 = 0.09 and friction 0.5 × 0.5 = 0.25, for both friction directions 0 and
// 1.
int ContactsProcess(const NewtonJoint* joint, float, int) {
  const NewtonWorld* w = NewtonBodyGetWorld(NewtonJointGetBody0(joint));
  NewtonWorldCriticalSectionLock(w);
  for (NewtonContact* c = NewtonContactJointGetFirstContact(joint); c;) {
    // The next contact is taken before the current one's material is changed.
    NewtonContact* next = NewtonContactJointGetNextContact(joint, c);
    NewtonMaterial* m = NewtonContactGetMaterial(c);
    NewtonMaterialSetContactElasticity(m, 0.3f * 0.3f);
    NewtonMaterialSetContactSoftness(m, 0.5f * 0.5f);
    NewtonMaterialSetContactFrictionCoef(m, 0.5f * 0.5f, 0.5f * 0.5f, 0);
    NewtonMaterialSetContactFrictionCoef(m, 0.5f * 0.5f, 0.5f * 0.5f, 1);
    float p[3], n[3];
    NewtonMaterialGetContactPositionAndNormal(m, p, n);
    // Reading the normal speed, position and normal keeps that per-contact work inside the timed
    // steps.
    benchmark::DoNotOptimize(NewtonMaterialGetContactNormalSpeed(m) + p[0] + n[0]);
    c = next;
  }
  NewtonWorldCriticalSectionUnlock(w);
  // Returning 1 keeps the joint's contacts.
  return 1;
}

// Building and destroying the world run with timing paused, so each iteration times only the 600
// NewtonUpdate calls.
void ThroughTheLibrary(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    NewtonWorld* world = NewtonCreate();
    // All bodies stay in material group 0, so this one callback pair handles every collision.
    NewtonMaterialSetCollisionCallback(world, 0, 0, nullptr, PairTest, ContactsProcess);
    // Translation sits in elements 12 to 14; with a 1-high box centred at y -0.5, the floor's top
    // is y 0.
    float floorAt[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -0.5f, 0, 1};
    NewtonCollision* floor = NewtonCreateBox(world, 200, 1, 200, 0, nullptr);
    NewtonBody* ground = NewtonCreateBody(world, floor, floorAt);
    // Nonzero user data lets PairTest keep floor-box pairs; the floor gets no transform callback,
    // so SetTransform never sees its 1,001.
    NewtonBodySetUserData(ground, reinterpret_cast<void*>(uintptr_t(kSide * kSide * kSide + 1)));
    NewtonReleaseCollision(world, floor);
    // Each run starts with 16,000 zeroed floats, so no matrix carries over from an earlier
    // iteration.
    g_matrices.assign(16 * kSide * kSide * kSide, 0);
    for (int i = 0; i < kSide * kSide * kSide; ++i) {
      float at[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, BoxX(i), BoxY(i), BoxZ(i), 1};
      NewtonCollision* box = NewtonCreateBox(world, 1, 1, 1, 0, nullptr);
      NewtonBody* b = NewtonCreateBody(world, box, at);
      NewtonReleaseCollision(world, box);
      float inertia[3];
      NewtonConvexCollisionCalculateInertialMatrix(NewtonBodyGetCollision(b), inertia, nullptr);
      // Every box has mass 1, with inertia taken from its own collision shape.
      NewtonBodySetMassMatrix(b, 1, inertia[0], inertia[1], inertia[2]);
      NewtonBodySetUserData(b, reinterpret_cast<void*>(uintptr_t(i + 1)));
      NewtonBodySetForceAndTorqueCallback(b, ApplyForce);
      NewtonBodySetTransformCallback(b, SetTransform);
    }
    state.ResumeTiming();
    for (int s = 0; s < kSteps; ++s) NewtonUpdate(world, kStep);
    state.PauseTiming();
    // Touching the matrices keeps the transform callbacks' writes from being treated as unused.
    benchmark::DoNotOptimize(g_matrices.data());
    NewtonDestroy(world);
    state.ResumeTiming();
  }
}

void StraightThroughBullet(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    // Multipoint iterations let a convex pair produce several contact points per step instead of
    // one.
    auto configuration = std::make_unique<btDefaultCollisionConfiguration>();
    configuration->setConvexConvexMultipointIterations(3, 3);
    auto dispatcher = std::make_unique<btCollisionDispatcher>(configuration.get());
    auto broadphase = std::make_unique<btDbvtBroadphase>();
    auto solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    auto world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(),
                                                           configuration.get());
    world->setGravity(btVector3(0, kGravity, 0));
    // Half-extents of 100, 0.5, 100 give the same 200 × 1 × 200 floor as the library side.
    btBoxShape floorShape(btVector3(100, 0.5f, 100));
    // Mass 0 makes the floor static; with no motion state its transform is set directly.
    btRigidBody floor(btRigidBody::btRigidBodyConstructionInfo(0, nullptr, &floorShape));
    floor.setWorldTransform(btTransform(btMatrix3x3::getIdentity(), btVector3(0, -0.5f, 0)));
    floor.setFriction(0.5f);
    floor.setRestitution(0.3f);
    world->addRigidBody(&floor);
    std::vector<std::unique_ptr<btBoxShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    for (int i = 0; i < kSide * kSide * kSide; ++i) {
      shapes.push_back(std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f)));
      btVector3 inertia;
      shapes.back()->calculateLocalInertia(1, inertia);
      bodies.push_back(std::make_unique<btRigidBody>(
          btRigidBody::btRigidBodyConstructionInfo(1, nullptr, shapes.back().get(), inertia)));
      btRigidBody* b = bodies.back().get();
      b->setWorldTransform(btTransform(btMatrix3x3::getIdentity(), btVector3(BoxX(i), BoxY(i), BoxZ(i))));
      // Bodies sleep below linear speed 0.2 and angular speed 0.25, and both speeds are damped by
      // 0.1.
      b->setSleepingThresholds(0.2f, 0.25f);
      b->setDamping(0.1f, 0.1f);
      b->setFriction(0.5f);
      b->setRestitution(0.3f);
      world->addRigidBody(b);
    }
    // bodies.size() is 1,000, so this is 16,000 floats, as on the library side.
    g_matrices.assign(16 * bodies.size(), 0);
    state.ResumeTiming();
    for (int s = 0; s < kSteps; ++s) {
      // Each call advances one fixed substep of 1/60 second.
      world->stepSimulation(kStep, 1, kStep);
      // Only active bodies are copied; a sleeping box keeps the last matrix written for it.
      for (size_t i = 0; i < bodies.size(); ++i)
        if (bodies[i]->isActive()) bodies[i]->getWorldTransform().getOpenGLMatrix(&g_matrices[i * 16]);
    }
    state.PauseTiming();
    benchmark::DoNotOptimize(g_matrices.data());
    // Bodies leave the world before their owners and the local floor are destroyed, so the world
    // holds no pointer to a freed body.
    for (auto& b : bodies) world->removeRigidBody(b.get());
    world->removeRigidBody(&floor);
    state.ResumeTiming();
  }
}

// Iterations(3) adds "/iterations:3" to the run names, which main must spell the same way.
BENCHMARK(ThroughTheLibrary)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(StraightThroughBullet)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  // The ratio is the library's time over Bullet's; the reporter prints it only when both times
  // were recorded.
  return bench::RunWithRatio(argc, argv, bench::RatioReporter("ThroughTheLibrary/iterations:3", "StraightThroughBullet/iterations:3", "library / Bullet time ratio (aim: at most 1.15)"));
}
