// TWorld::Update: the simulation loop of a world. Physics advances in whole
// fixed steps of 1/60 s, the fraction of a step left over carried to the
// next update; around the steps run, in a fixed order, the host's and the
// scripts' per-step and per-update hooks, the showing of the moved bodies,
// the collision events and the upkeep of sounds, emitters and messages.
#include <algorithm>
#include <cmath>
#include <new>

#include "engine/audio/source.h"
#include "engine/core/error.h"
#include "engine/physics/physics_binding.h"
#include "engine/platform/clock.h"
#include "engine/scene/body.h"
#include "engine/scene/collision_event_queue.h"
#include "engine/scene/controller.h"
#include "engine/scene/entity.h"
#include "engine/scene/entity_message.h"
#include "engine/scene/hooks.h"
#include "engine/scene/host_callbacks.h"
#include "engine/scene/vehicle.h"
#include "engine/scene/world.h"
#include "engine/scene/world_contacts.h"
#include "engine/script/script_calls.h"

namespace engine {

namespace {

// Sets the physics-updating flag for the length of an update and puts back
// what it was (an update started from a callback of another leaves that
// one's flag as it found it).
class PhysicsUpdatingScope {
 public:
  PhysicsUpdatingScope() : before_(TWorld::PhysicsUpdating()) { TWorld::SetPhysicsUpdating(true); }
  ~PhysicsUpdatingScope() { TWorld::SetPhysicsUpdating(before_); }
  PhysicsUpdatingScope(const PhysicsUpdatingScope&) = delete;
  PhysicsUpdatingScope& operator=(const PhysicsUpdatingScope&) = delete;

 private:
  bool before_;
};

// The steps of an update and the new carried fraction. Speed exactly 1 is
// one step with the carry untouched. A speed that is no number or below 0
// counts as 0. At most kMaxPhysicsStepsPerUpdate steps run; the whole steps
// beyond are dropped, so the carry stays a fraction of one step.
int StepCount(float speed, float& carried) {
  if (speed == 1.0f) return 1;
  const double s = std::isfinite(speed) && speed > 0 ? speed : 0.0;
  const double x = s + carried;
  const double whole = std::floor(x);
  carried = static_cast<float>(x - whole);
  if (!(carried >= 0 && carried < 1)) carried = 0;  // rounding of a huge speed
  return static_cast<int>(std::min<double>(whole, TWorld::kMaxPhysicsStepsPerUpdate));
}

// A model's class-script hook; a model whose hook is missing or fails
// leaves the list for good.
void RunModelHooks(TList& list, const char* hook) {
  for (auto& m : list.Items<TEntity>())
    if (script::CallTableFunction("objecttable", m.get(), hook) != script::CallResult::kDone) list.Remove(m.get());
}

void DispatchCollisionEvents() {
  const scene::WorldUpdateHooks& hooks = scene::Hooks().update;
  CollisionEventQueue::Instance().Dispatch([&](CollisionEvent& e) {
    // An entity freed since the contact hears of it no more, nor is it
    // handed to the host as the other party.
    if (!e.entity->valid || !e.other->valid) return;
    if (TEntity::HostCallback fn = e.entity->CollisionCallback)
      host::CallCollision(fn, *e.entity, e.other.get(), e.position.Pointer(), e.normal.Pointer(),
                          e.force.Pointer(), e.speed);
    if (hooks.usesCollisionScript && hooks.runCollisionScript && e.entity->valid &&
        hooks.usesCollisionScript(*e.entity))
      hooks.runCollisionScript(*e.entity, *e.other, e.position, e.normal, e.force, e.speed);
  });
}

}  // namespace

int TWorld::Update(float speed) {
  try {
    return RunUpdate(speed);
  } catch (const std::bad_alloc&) {
    RuntimeError("Out of memory in the world update");
  }
}

int TWorld::RunUpdate(float speed) {
  Ref<TWorld> hold(this);
  const scene::WorldUpdateHooks& hooks = scene::Hooks().update;
  const bool physicsWorld = newtonWorld && physics::LibraryLoaded();

  updatetime = platform::MilliSecsInt();
  if (physicsWorld) physics::NewtonSetSolverModel(newtonWorld, PhysicsQuality());
  TSource::CollectGarbage();
  ++updateticks;

  const int steps = StepCount(speed, accumulatedPhysicsSteps);

  {
    PhysicsUpdatingScope updating;
    physicsTime = platform::MilliSecsInt();
    physicscallbacktime = 0;

    const int threads = physicsWorld ? std::clamp(physics::NewtonGetThreadsCount(newtonWorld), 1, kPhysicsThreadRows)
                                     : 1;
    for (int i = 1; i <= steps; ++i) {
      ++updatePhysicsTicks;
      for (auto& e : updatephysicsentities->Items<TEntity>())
        if (e->valid) host::Call(e->UpdatePhysicsCallback, *e);
      if (i == 1)
        for (int t = 0; t < threads; ++t) {
          activebodiesarray[t].clear();
          countActiveBodies[t] = 0;
        }
      if (physicsPaused) continue;
      // The vehicles first, then the character controllers.
      for (auto& v : vehicles->Items<Object>())
        if (v->IsA(TVehicle::StaticClass())) static_cast<TVehicle&>(*v).Update();
      for (auto& c : controllers->Items<TEntity>())
        if (auto* controller = dynamic_cast<TController*>(c.get()); controller && controller->valid)
          controller->Update_(i == steps ? 1 : 0);
      if (physicsWorld) {
        // The body collision filter runs in here without reclamation held
        // off; the pair test holds what it touches.
        {
          CollectorHold noReclaim;
          physics::NewtonUpdate(newtonWorld, kPhysicsStep);
        }
        scene::RethrowPhysicsCallbackError();
      }
      script::CallGlobalHook("UpdatePhysicsHook", this);
      RunModelHooks(*updatephysicsmodels, "UpdatePhysics");
    }
    physicsTime = platform::MilliSecsInt() - physicsTime;

    // The moved bodies. With no step taken the rows were not reset: the
    // bodies of the last step are shown again at the new fraction.
    LastUpdateActiveBodiesCount = 0;
    for (int t = 0; t < kPhysicsThreadRows; ++t) {
      const int count = countActiveBodies[t];
      LastUpdateActiveBodiesCount += count;
      const std::vector<Ref<TEntity>> moved(activebodiesarray[t].begin(), activebodiesarray[t].begin() + count);
      for (const auto& b : moved) {
        if (!b || !b->valid || b->networked) continue;
        scene::ShowMovedBody(*b, accumulatedPhysicsSteps, speed == 1.0f ? 1 : 0);
      }
    }

    RunModelHooks(*updatemodels, "Update");
    script::CallGlobalHook("UpdateWorldHook", this);
    DispatchCollisionEvents();
    for (auto& e : emitsoundlist->Items<TEntity>()) e->Updatesources();
    if (hooks.updateEmitters)
      for (int i = 0; i < steps; ++i) hooks.updateEmitters(*this);
    TEntityMessage::Update(*this);
  }

  for (auto& e : updateentities->Items<TEntity>())
    if (e->valid) host::Call(e->UpdateCallback, *e);
  updatetime = platform::MilliSecsInt() - updatetime;
  return 0;
}

}  // namespace engine
