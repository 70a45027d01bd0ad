/*
 * Holds collision events in fixed per-thread rows until the world update dispatches or clears
 * them. RecordPair filters each side through WantsEvents, then Record appends a copy that holds
 * references to both entities. Those references keep the entities alive until Dispatch moves the
 * event out or Clear resets it.
 */
#include "engine/scene/collision_event_queue.h"

#include "engine/scene/hooks.h"

namespace engine {

// All 8 rows of 1000 events are allocated on the heap once, here, and never resized.
CollisionEventQueue::CollisionEventQueue() : rows_(std::make_unique<std::array<Row, kRows>>()) {}

CollisionEventQueue& CollisionEventQueue::Instance() {
  // Never destroyed: the events may hold entities past the collector's end.
  static auto* q = new CollisionEventQueue;
  return *q;
}

bool CollisionEventQueue::Record(int thread, TEntity& entity, TEntity& other, const TVec3& position,
                                 const TVec3& normal, const TVec3& force, float speed) {
  // An out-of-range thread index drops the event instead of indexing past the rows.
  if (thread < 0 || thread >= kRows) return false;
  Row& row = (*rows_)[thread];
  // Once 1000 events are stored, the 1001st and later are dropped until the row is emptied.
  if (row.count >= kCapacity) return false;
  CollisionEvent& e = row.events[row.count++];
  e.entity = Ref<TEntity>(&entity);
  e.other = Ref<TEntity>(&other);
  e.position = position;
  e.normal = normal;
  e.force = force;
  e.speed = speed;
  return true;
}

namespace {

bool WantsEvents(const TEntity& e) {
  const scene::WorldUpdateHooks& hooks = scene::Hooks().update;
  // An entity qualifies either through its own CollisionCallback or through a usesCollisionScript
  // hook, when one is installed and says yes.
  return e.CollisionCallback || (hooks.usesCollisionScript && hooks.usesCollisionScript(e));
}

}  // namespace

void CollisionEventQueue::RecordPair(int thread, TEntity& entity, TEntity& other, const TVec3& position,
                                     const TVec3& normal, const TVec3& force, float speed) {
  if (WantsEvents(entity)) Record(thread, entity, other, position, normal, force, speed);
  // Both sides may be recorded, each with the roles swapped so the receiver is always the entity
  // field.
  if (WantsEvents(other)) Record(thread, other, entity, position, normal, force, speed);
}

int CollisionEventQueue::Count(int thread) const {
  return thread >= 0 && thread < kRows ? (*rows_)[thread].count : 0;
}

void CollisionEventQueue::Clear() {
  for (Row& row : *rows_) {
    for (int i = 0; i < row.count; ++i) {
      // Resetting releases the held entities even when no Dispatch ever ran.
      row.events[i].entity.reset();
      row.events[i].other.reset();
    }
    row.count = 0;
  }
}

}  // namespace engine
