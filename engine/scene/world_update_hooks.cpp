/*
 * Holds the one WorldUpdateHooks instance, made on first use and never destroyed, and the two
 * defaults: a body takes its physics body's matrix, and contact settings fall back to a new body's
 * values.
 */
#include "engine/scene/world_update_hooks.h"

#include "engine/core/mat4.h"
#include "engine/scene/entity.h"
#include "engine/physics/physics_binding.h"

namespace engine::scene {

WorldUpdateHooks& UpdateHooks() {
  static auto* h = new WorldUpdateHooks;
  return *h;
}

void ShowAtPhysicsMatrix(TEntity& body, float, int) {
  if (!body.newtonBody || !physics::LibraryLoaded()) return;
  TMat4 m = body.mat;
  physics::NewtonBodyGetMatrix(body.newtonBody, m.Pointer());
  body.SetMatrix(m);
}

BodyContactSettings ContactSettingsOf(const TEntity& body) {
  auto fn = UpdateHooks().bodyContactSettings;
  return fn ? fn(body) : BodyContactSettings{};
}

}  // namespace engine::scene
