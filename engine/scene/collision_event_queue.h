// CollisionEventQueue: the collision events recorded by contact handling
// during a world's physics steps, waiting for the end of that update. One
// row per physics thread (only row 0 is used: the physics library runs one
// thread), each of at most 1000 events; later ones are dropped. Made once,
// module-wide; recording only copies into it.
#pragma once

#include <array>
#include <memory>

#include "engine/core/vec3.h"
#include "engine/scene/entity.h"

namespace engine {

struct CollisionEvent {
  Ref<TEntity> entity;  // receives the event
  Ref<TEntity> other;
  TVec3 position, normal, force;
  float speed = 0;
};

class CollisionEventQueue {
 public:
  static constexpr int kRows = 8;
  static constexpr int kCapacity = 1000;

  // The module's queue.
  static CollisionEventQueue& Instance();

  // Records an event in the thread's row; false (dropped) when the row is
  // full or the thread index is out of range.
  bool Record(int thread, TEntity& entity, TEntity& other, const TVec3& position, const TVec3& normal,
              const TVec3& force, float speed);
  // Records a contact for each of the two entities, entity first, that
  // wants collision events (a host collision callback or a collision
  // script); contacts, controllers and vehicle tires report this way.
  void RecordPair(int thread, TEntity& entity, TEntity& other, const TVec3& position, const TVec3& normal,
                  const TVec3& force, float speed);
  int Count(int thread) const;
  // Hands every recorded event, row by row in recording order, to the
  // function and empties the rows. Each event leaves its row before the
  // function sees it, so a dispatch started from inside the function goes on
  // with the events still waiting.
  template <class F>
  void Dispatch(F&& handle) {
    for (Row& row : *rows_) {
      for (int i = 0; i < row.count; ++i) {
        CollisionEvent e = std::move(row.events[i]);
        if (e.entity) handle(e);
      }
      row.count = 0;
    }
  }
  // Drops every waiting event.
  void Clear();

 private:
  CollisionEventQueue();
  struct Row {
    int count = 0;
    std::array<CollisionEvent, kCapacity> events;
  };
  std::unique_ptr<std::array<Row, kRows>> rows_;
};

}  // namespace engine
