// The Bullet side of a world: a dispatcher that asks the pair test for every
// touching pair on every step, and a dynamics world stepped once per call
// with the contact stage between collision detection and solving.
#pragma once

#include "physics/src/internal.h"

namespace physics {

class Dispatcher : public btCollisionDispatcher {
 public:
  Dispatcher(btCollisionConfiguration* configuration, World* world);
  // Also false for dying bodies and for bodies a joint keeps apart.
  bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override;

 private:
  static void Near(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info);
  World* world_;
};

class DynamicsWorld : public btDiscreteDynamicsWorld {
 public:
  explicit DynamicsWorld(World* world);
  // Exactly one step of the given length: no sub-steps, no interpolation.
  void Step(float timestep);
  void performDiscreteCollisionDetection() override;

 private:
  World* world_;
};

}  // namespace physics
