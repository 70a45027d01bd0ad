// The shape world: one world of the physics library that owns every
// collision made outside a body's own world (shapes, surface trees, terrain).
// It is made on first need, after the physics library is bound, and is never
// destroyed: it is forgotten just before the library is unloaded (at
// EndRender, or whenever the binding frees the library), and the next need
// after a new load makes a fresh one.
#pragma once

struct NewtonWorld;
struct NewtonCollision;

namespace engine::shapes {

// The shape world, made now if needed; null when the physics library does
// not load.
NewtonWorld* World();
// The shape world if it exists, else null; makes nothing.
NewtonWorld* Existing() noexcept;
// Counts the shape worlds made so far. A collision made in one is valid
// only while Generation() still gives the value it was made under.
unsigned Generation() noexcept;
// True while a collision made under `generation` may be used.
bool Live(unsigned generation) noexcept;
// Releases a collision made under `generation`; a collision of a forgotten
// world went with its library and is only dropped.
void Release(const NewtonCollision* collision, unsigned generation);
// Before the physics library is unloaded (EndRender's step, the binding's
// FreeLibrary): destroys the world with the collisions still made in it;
// shapes of that generation no longer use theirs.
void Forget() noexcept;

}  // namespace engine::shapes
