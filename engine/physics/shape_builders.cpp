// The shape builders: one library collision each, made in the shape world
// and kept unique there.
#include <vector>

#include "engine/physics/physics_binding.h"
#include "engine/physics/shape.h"
#include "engine/physics/shape_world.h"

namespace engine {

namespace {

template <class Make>
Ref<TShape> Build(Make make) {
  auto shape = New<TShape>();
  // New<TShape> above has already asked for the shape world, so Existing() is null only when the
  // physics library did not load.
  NewtonWorld* world = shapes::Existing();
  if (!world) return nullptr;
  NewtonCollision* c = make(world);
  if (!c) return nullptr;
  shape->Adopt(c);
  // MakeUnique acts only on a collision of a live generation, which Adopt has just stamped.
  shape->MakeUnique();
  return shape;
}

}  // namespace

std::array<float, 16> UprightMatrix(const float* position) {
  // Rows in memory order: the library's x axis becomes y (0, 1, 0) and its y becomes −x (−1, 0,
  // 0), standing a shape laid along x upright; the z row and the unit w row stay.
  std::array<float, 16> m{0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  if (position) {
    // The position fills the translation row, elements 12 to 14: position (1, 2, 3) gives a last
    // row of 1, 2, 3, 1.
    m[12] = position[0];
    m[13] = position[1];
    m[14] = position[2];
  }
  return m;
}

Ref<TShape> LoadShape(std::string_view path) { return TShape::Load(path); }

int SaveShape(TShape& shape, std::string_view path) { return shape.Save(path); }

Ref<TShape> CreateShapeBox(float width, float height, float depth) {
  return Build([&](NewtonWorld* w) { return physics::NewtonCreateBox(w, width, height, depth, 0, nullptr); });
}

Ref<TShape> CreateShapeSphere(float radius, const float* offsetMatrix) {
  return Build([&](NewtonWorld* w) { return physics::NewtonCreateSphere(w, radius, radius, radius, 0, offsetMatrix); });
}

Ref<TShape> CreateShapeCylinder(float radius, float height, const float* position) {
  const auto m = UprightMatrix(position);
  return Build([&](NewtonWorld* w) { return physics::NewtonCreateCylinder(w, radius, height, 0, m.data()); });
}

Ref<TShape> CreateShapeChamferCylinder(float radius, float height, const float* position) {
  const auto m = UprightMatrix(position);
  return Build([&](NewtonWorld* w) { return physics::NewtonCreateChamferCylinder(w, radius, height, 0, m.data()); });
}

Ref<TShape> CreateShapeCapsule(float radius, float height, const float* position) {
  const auto m = UprightMatrix(position);
  return Build([&](NewtonWorld* w) { return physics::NewtonCreateCapsule(w, radius, height, 0, m.data()); });
}

Ref<TShape> CreateShapeCone(float radius, float height) {
  // The cone takes no position and stands upright at the origin.
  const auto m = UprightMatrix(nullptr);
  return Build([&](NewtonWorld* w) { return physics::NewtonCreateCone(w, radius, height, 0, m.data()); });
}

Ref<TShape> CreateShapeCompound(TShape* const* members, int count) {
  std::vector<NewtonCollision*> collisions;
  for (int i = 0; i < count; ++i) {
    // A null member, or a member without a collision, returns null before the shape world is asked
    // for anything.
    if (!members[i] || !members[i]->newtonCollision) return nullptr;
    collisions.push_back(members[i]->newtonCollision);
  }
  return Build([&](NewtonWorld* w) {
    return physics::NewtonCreateCompoundCollision(w, count, collisions.data(), 0);
  });
}

Ref<TShape> CreateShapeNull() {
  return Build([](NewtonWorld* w) { return physics::NewtonCreateNull(w); });
}

}  // namespace engine
