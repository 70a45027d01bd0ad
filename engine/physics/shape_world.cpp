/*
 * Holds the single shape world and a generation counter in a State that is never destroyed. World
 * creates the world on demand and bumps the generation on each successful creation. Forget drops
 * the handle, so collisions stamped with the old generation fail Live and are never released into
 * a newer world.
 */
#include "engine/physics/shape_world.h"

#include "engine/core/startup.h"
#include "engine/physics/physics_binding.h"

namespace engine::shapes {

namespace {

struct State {
  NewtonWorld* world = nullptr;
  unsigned generation = 0;
  bool stepAdded = false;
};

State& S() {
  static auto* s = new State;
  return *s;
}

}  // namespace

NewtonWorld* World() {
  State& s = S();
  if (s.world) return s.world;
  if (!s.stepAdded) {
    s.stepAdded = true;
    // Registered before the library load is tried, so Forget runs at shutdown even after a failed
    // first attempt.
    startup::AddShutdownStep(startup::kShutdownShapeWorld, &Forget);
  }
  if (!physics::LoadLibrary()) return nullptr;
  s.world = physics::NewtonCreate();
  if (s.world) ++s.generation;
  return s.world;
}

NewtonWorld* Existing() noexcept { return S().world; }

unsigned Generation() noexcept { return S().generation; }

bool Live(unsigned generation) noexcept {
  return S().world && generation == S().generation && physics::LibraryLoaded();
}

void Release(const NewtonCollision* collision, unsigned generation) {
  if (collision && Live(generation)) physics::NewtonReleaseCollision(S().world, collision);
}

void Forget() noexcept {
  State& s = S();
  if (s.world && physics::LibraryLoaded()) physics::NewtonDestroy(s.world);
  s.world = nullptr;
}

}  // namespace engine::shapes
