// The parts of a world update that belong to kinds and subsystems built
// elsewhere: vehicles, character controllers, rigid bodies, model collision
// scripts and particle emitters. Each owner installs its part at start-up;
// a part left empty is skipped, except the two with a stated default.
#pragma once

#include "engine/core/vec3.h"

namespace engine {
class Object;
class TEntity;
class TWorld;
}  // namespace engine

namespace engine::scene {

// What contact handling reads of each body of a touching pair.
struct BodyContactSettings {
  float elasticity = 0.3f;
  float softness = 0.5f;
  float staticfriction = 0.5f;
  float kineticfriction = 0.5f;
};

struct WorldUpdateHooks {
  // Each vehicle of the world's list (a joint, not an entity), once per
  // physics step, first.
  void (*updateVehicle)(Object& vehicle) = nullptr;
  // Each character controller, once per physics step, after the vehicles;
  // lastStep is 1 in the update's last step.
  void (*updateController)(TEntity& controller, int lastStep) = nullptr;
  // Each body the physics steps moved (valid and not networked), after the
  // steps: shown between its last two physics matrices at the carried
  // fraction or, with exact, at its newest one; then it leaves the body's
  // active state. Default: an entity that has a physics body takes that
  // body's matrix.
  void (*showMovedBody)(TEntity& body, float fraction, int exact) = nullptr;
  // The contact settings of a body. Default: a new body's values.
  BodyContactSettings (*bodyContactSettings)(const TEntity& body) = nullptr;
  // 1 for a model whose model runs a collision script; the script run with
  // (other, position, normal, force, speed).
  int (*usesCollisionScript)(const TEntity& e) = nullptr;
  void (*runCollisionScript)(TEntity& model, TEntity& other, const TVec3& position, const TVec3& normal,
                             const TVec3& force, float speed) = nullptr;
  // The world's particle emitters, once per physics step taken.
  void (*updateEmitters)(TWorld& world) = nullptr;
};

// The module's hooks, to be filled in by their owners.
WorldUpdateHooks& UpdateHooks();

// The defaults of the two parts that have one.
void ShowAtPhysicsMatrix(TEntity& body, float fraction, int exact);
BodyContactSettings ContactSettingsOf(const TEntity& body);

}  // namespace engine::scene
