// The world update without bodies: how many physics steps each update takes
// and what fraction it carries, the cap after a stall, the host callbacks
// around the steps, the model hook lists, the collision event queue and the
// collision response table.
#include <cmath>
#include <limits>
#include <string>

#include "engine/physics/collision_table.h"
#include "engine/scene/collision_event_queue.h"
#include "include/engine.h"
#include "scene_walk_fixture.h"

using namespace engine;
using namespace scene_test;

namespace {

using WorldUpdate = SceneTest;

std::string g_trace;

void OnPhysicsStep(void*) { g_trace += TWorld::PhysicsUpdating() && Collector::HoldCount() > 0 ? 'P' : '?'; }
void OnUpdate(void*) { g_trace += !TWorld::PhysicsUpdating() && Collector::HoldCount() > 0 ? 'U' : '?'; }

TEST_F(WorldUpdate, StepsFromSpeedAndCarriedFraction) {
  Ref<TPivot> p = Pivot();
  p->SetCallback(reinterpret_cast<void*>(&OnPhysicsStep), kCallbackUpdatePhysics);
  p->SetCallback(reinterpret_cast<void*>(&OnUpdate), kCallbackUpdate);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float speed;
    int steps;
    float carry;
  };
  // In sequence: each row starts from the carry the row before left.
  const Case cases[] = {
      {1, 1, 0},       {1, 1, 0},         {0.5f, 0, 0.5f},   {0.5f, 1, 0},   {2.5f, 2, 0.5f},
      {2.5f, 3, 0},    {0, 0, 0},         {0.25f, 0, 0.25f}, {1, 1, 0.25f},  // speed 1 keeps the carry
      {100, 10, 0.25f}, {25.5f, 10, 0.75f}, {nan, 0, 0.75f},   {-3, 0, 0.75f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "speed " << c.speed);
    const int ticks = world_->updatePhysicsTicks, updates = world_->updateticks;
    g_trace.clear();
    world_->Update(c.speed);
    EXPECT_EQ(world_->updatePhysicsTicks - ticks, c.steps);
    EXPECT_EQ(world_->updateticks - updates, 1);
    EXPECT_FLOAT_EQ(world_->accumulatedPhysicsSteps, c.carry);
    EXPECT_EQ(g_trace, std::string(c.steps, 'P') + "U");
  }
  EXPECT_FALSE(TWorld::PhysicsUpdating());

  // Paused physics still runs the host's step callbacks and counts steps.
  world_->PausePhysics(1);
  g_trace.clear();
  world_->Update(2);
  EXPECT_EQ(g_trace, "PPU");
}

TEST_F(WorldUpdate, ModelsWithoutTheirScriptHookLeaveTheHookLists) {
  Ref<TPivot> m = Pivot();
  world_->updatemodels->AddLast(m.get());
  world_->updatephysicsmodels->AddLast(m.get());
  world_->Update(0);
  EXPECT_EQ(world_->updatephysicsmodels->Count(), 1) << "no step, no UpdatePhysics call";
  EXPECT_TRUE(world_->updatemodels->IsEmpty());
  world_->Update(1);
  EXPECT_TRUE(world_->updatephysicsmodels->IsEmpty());
}

int g_reclaimed = 0;
struct Probe : Object {
  ~Probe() override { ++g_reclaimed; }
};

TEST_F(WorldUpdate, TheExportCollectsFirst) {
  g_reclaimed = 0;
  { Ref<Probe> orphan = New<Probe>(); }
  EXPECT_EQ(g_reclaimed, 0);
  EXPECT_EQ(UpdateWorld(1), 0);
  EXPECT_EQ(g_reclaimed, 1);
  EXPECT_EQ(world_->updatePhysicsTicks, 1);
}

int g_events = 0;
void CountEvent(void*, void*, const float*, const float*, const float*, float) { ++g_events; }

TEST_F(WorldUpdate, AtMostAThousandEventsAreQueuedPerUpdate) {
  Ref<TPivot> a = Pivot(), b = Pivot(), gone = Pivot();
  a->SetCallback(reinterpret_cast<void*>(&CountEvent), kCallbackCollision);
  gone->SetCallback(reinterpret_cast<void*>(&CountEvent), kCallbackCollision);
  CollisionEventQueue& q = CollisionEventQueue::Instance();
  int kept = 0;
  for (int i = 0; i < 1005; ++i) kept += q.Record(0, *a, *b, {}, {}, {}, 1) ? 1 : 0;
  EXPECT_EQ(kept, 1000);
  EXPECT_EQ(q.Count(0), 1000);
  g_events = 0;
  world_->Update(0);
  EXPECT_EQ(g_events, 1000);
  EXPECT_EQ(q.Count(0), 0);

  // An entity freed before the events are handed out hears nothing.
  q.Record(0, *gone, *b, {}, {}, {}, 1);
  q.Record(0, *a, *gone, {}, {}, {}, 1);
  gone->Free();
  g_events = 0;
  world_->Update(0);
  EXPECT_EQ(g_events, 0);
}

TEST(CollisionTable, PairsTypesAndValues) {
  scene::ClearCollisions();
  Collisions(3, 5, 1);
  EXPECT_EQ(scene::GetCollisionResponse(5, 3), 1);
  Collisions(5, 3, 2);
  EXPECT_EQ(scene::GetCollisionResponse(3, 5), 2);
  // Out of range: ignored, and answered 0.
  Collisions(0, 5, 1);
  Collisions(1000, 5, 1);
  Collisions(999, 999, 258);  // modulo 256
  EXPECT_EQ(scene::GetCollisionResponse(0, 5), 0);
  EXPECT_EQ(scene::GetCollisionResponse(1000, 5), 0);
  EXPECT_EQ(scene::GetCollisionResponse(999, 999), 2);
  // Float types truncate; any value but 0 and 2 acts as 1.
  Collisions(7, 8, 9);
  EXPECT_EQ(scene::CollisionResponseOf(7.9f, 8.2f), 1);
  EXPECT_EQ(scene::CollisionResponseOf(-0.5f, 5.0f), 0);
  EXPECT_EQ(scene::CollisionResponseOf(std::nanf(""), 5.0f), 0);
  // A type no table entry comes near, as a script may set it, is 0.
  for (const float t : {3e9f, -3e9f, 2147483648.0f, std::numeric_limits<float>::infinity(), std::nanf("")})
    EXPECT_EQ(scene::CollisionTypeOf(t), 0) << t;
  EXPECT_EQ(scene::CollisionTypeOf(-7.9f), -7);
  EXPECT_EQ(ClearCollisions(), 0);
  EXPECT_EQ(scene::GetCollisionResponse(3, 5), 0);
}

}  // namespace
