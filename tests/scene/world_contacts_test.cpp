// The world update with physics bodies made straight through the physics
// binding, each carrying its entity as user data: the pair test and contact
// handling by collision response, hidden bodies and controllers, paused
// physics, the exact matrices of speed 1, and a body collision filter that
// frees an entity inside the step.
#include <string>

#include "engine/physics/collision_table.h"
#include "engine/physics/physics_binding.h"
#include "include/engine.h"
#include "scene_walk_fixture.h"

using namespace engine;
using namespace scene_test;

namespace {

void ApplyGravity(const NewtonBody* body, float, int) {
  float m = 0, ix = 0, iy = 0, iz = 0;
  physics::NewtonBodyGetMassMatrix(body, &m, &ix, &iy, &iz);
  const float f[3] = {0, -9.81f * m, 0};
  physics::NewtonBodyAddForce(body, f);
}

// As a body kind does: a moved body joins its world's moved bodies.
void Moved(const NewtonBody* body, const float*, int thread) {
  auto* e = static_cast<TEntity*>(physics::NewtonBodyGetUserData(body));
  if (e && e->world) e->world->AddActiveBody(thread, e);
}

class WorldContacts : public SceneTest {
 protected:
  // A box body of the given size at `at`, dynamic when mass > 0.
  Ref<Thing> MakeBody(const TVec3& at, const TVec3& size, float mass, float collisionType, int cls = kClassBody) {
    Ref<Thing> e = MakeThing(at, 1, cls);
    e->collisiontype = collisionType;
    NewtonWorld* nw = world_->newtonWorld;
    NewtonCollision* shape = physics::NewtonCreateBox(nw, size.x, size.y, size.z, 0, nullptr);
    NewtonBody* b = physics::NewtonCreateBody(nw, shape, e->mat.Pointer());
    physics::NewtonReleaseCollision(nw, shape);
    physics::NewtonBodySetUserData(b, e.get());
    physics::NewtonBodySetMaterialGroupID(b, world_->NewtonDefaultGroupID);
    if (mass > 0) {
      physics::NewtonBodySetMassMatrix(b, mass, mass / 6, mass / 6, mass / 6);
      physics::NewtonBodySetForceAndTorqueCallback(b, &ApplyGravity);
      physics::NewtonBodySetTransformCallback(b, &Moved);
    }
    e->newtonBody = b;
    return e;
  }
  Ref<Thing> Floor() { return MakeBody({0, -0.5f, 0}, {20, 1, 20}, 0, 1); }
  Ref<Thing> Crate(int cls = kClassBody) { return MakeBody({0, 1, 0}, {1, 1, 1}, 1, 2, cls); }
};

int g_contactEvents = 0;
std::string g_contactTrace;
void OnCollision(void*, void*, const float*, const float*, const float*, float) {
  ++g_contactEvents;
  g_contactTrace += 'C';
}
void TraceContactStep(void*) { g_contactTrace += 'P'; }
void TraceContactUpdate(void*) { g_contactTrace += 'U'; }

TEST_F(WorldContacts, ResponsesHiddenBodiesControllersAndPause) {
  struct Case {
    const char* name;
    int response;
    int cls;
    bool hide, pause;
    bool rests, events;
  };
  const Case cases[] = {
      {"collide", 1, kClassBody, false, false, true, true},
      {"report only", 2, kClassBody, false, false, false, true},
      {"no collision", 0, kClassBody, false, false, false, false},
      {"hidden", 1, kClassBody, true, false, false, false},
      {"controller", 1, kClassController, false, false, false, false},
      {"paused", 1, kClassBody, false, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scene::ClearCollisions();
    scene::Collisions(1, 2, c.response);
    Ref<Thing> floor = Floor(), crate = Crate(c.cls);
    crate->SetCallback(reinterpret_cast<void*>(&OnCollision), kCallbackCollision);
    if (c.hide) crate->Hide();
    world_->PausePhysics(c.pause ? 1 : 0);
    g_contactEvents = 0;
    for (int i = 0; i < 90; ++i) world_->Update(1);
    const float y = crate->mat.ty;
    if (c.rests)
      EXPECT_NEAR(y, c.pause ? 1.0f : 0.5f, 0.05f);
    else
      EXPECT_LT(y, -1.0f);
    EXPECT_EQ(g_contactEvents > 0, c.events) << g_contactEvents << " events";
    // Speed 1 shows each moved body exactly where the physics step left it.
    float m[16];
    physics::NewtonBodyGetMatrix(crate->newtonBody, m);
    EXPECT_EQ(crate->mat.ty, m[13]);
    floor->Free();
    crate->Free();
  }
  world_->PausePhysics(0);
  scene::ClearCollisions();
}

TEST_F(WorldContacts, CollisionCallbacksComeBetweenTheStepsAndTheUpdateCallbacks) {
  scene::Collisions(1, 2, 1);
  Ref<Thing> floor = Floor(), crate = Crate();
  crate->SetCallback(reinterpret_cast<void*>(&OnCollision), kCallbackCollision);
  crate->SetCallback(reinterpret_cast<void*>(&TraceContactStep), kCallbackUpdatePhysics);
  crate->SetCallback(reinterpret_cast<void*>(&TraceContactUpdate), kCallbackUpdate);
  for (int i = 0; i < 60; ++i) world_->Update(1);
  g_contactTrace.clear();
  world_->Update(2);
  ASSERT_GE(g_contactTrace.size(), 4u);
  EXPECT_EQ(g_contactTrace.substr(0, 2), "PP");
  EXPECT_EQ(g_contactTrace.back(), 'U');
  EXPECT_EQ(g_contactTrace.find_first_not_of('C', 2), g_contactTrace.size() - 1) << g_contactTrace;
  scene::ClearCollisions();
}

// A body collision filter that frees the floor it meets and asks for a
// collection, from inside the physics step.
TEntity* g_floor = nullptr;
int FreeTheFloor(void*, void* other) {
  if (other == g_floor) {
    FreeEntity(other);
    GCCollect();
  }
  return 1;
}

int g_contactReclaimed = 0;
struct ProbeThing : Thing {
  ~ProbeThing() override { ++g_contactReclaimed; }
};

TEST_F(WorldContacts, AFilterMayFreeWhatItMeetsInsideTheStep) {
  scene::Collisions(1, 2, 1);
  g_contactReclaimed = 0;
  {
    // Only the world holds the floor; its entity is a probe.
    Ref<ProbeThing> probe = New<ProbeThing>();
    probe->collisiontype = 1;
    NewtonWorld* nw = world_->newtonWorld;
    NewtonCollision* shape = physics::NewtonCreateBox(nw, 20, 1, 20, 0, nullptr);
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -0.5f, 0, 1};
    probe->newtonBody = physics::NewtonCreateBody(nw, shape, m);
    physics::NewtonReleaseCollision(nw, shape);
    physics::NewtonBodySetUserData(probe->newtonBody, probe.get());
    g_floor = probe.get();
  }
  Ref<Thing> crate = Crate();
  crate->collisionfilter = reinterpret_cast<void*>(&FreeTheFloor);
  for (int i = 0; i < 90; ++i) world_->Update(1);
  EXPECT_EQ(g_contactReclaimed, 0) << "nothing is reclaimed inside the update";
  EXPECT_LT(crate->mat.ty, -1.0f) << "the freed floor holds nothing up";
  Collector::Collect();
  EXPECT_EQ(g_contactReclaimed, 1);
  scene::ClearCollisions();
}

}  // namespace
