// One OpenGL occlusion query: the samples that passed the depth test while a
// proxy shape was drawn between DrawBegin and DrawEnd. Query ids are recycled
// through a pool (last released, first reused) instead of being deleted; at
// most one query is active at a time. An id belongs to the graphics context it
// was made under: a query drawn after a new context opened takes an id of the
// new one, and the answer of one drawn before is not available.
#pragma once

#include "engine/core/class_registry.h"

namespace engine {

class TQuery : public Object {
  ENGINE_CLASS(TQuery)
 public:
  // Takes an id from the pool or makes a new one. Raises "Query is still
  // active." while another query is active, and an engine error when no
  // graphics context exists.
  TQuery();
  // Returns the id to the pool; a query reclaimed while active is ended first.
  ~TQuery() override;

  virtual void Reset();
  virtual void Dump();
  // Raises "Query is still active." while any query is active.
  virtual void DrawBegin();
  // Raises "No query is active." when none is.
  virtual void DrawEnd();
  virtual int Available();
  virtual int GetResult();
  virtual int GetCounterBits();

  int id = 0;
  int _available = 0;
  int result = -1;
  int pixels = 10;
  int counter_bits = -1;
  int everdrawn = 0;

 private:
  // Takes an id of the current context.
  void TakeId();
  bool OfCurrentContext() const noexcept;

  unsigned context_ = 0;  // the graphics context the id belongs to
};

namespace query {
// True while a query is between DrawBegin and DrawEnd.
bool Active() noexcept;
// The number of ids waiting in the pool.
int PooledIds() noexcept;
}  // namespace query

}  // namespace engine
