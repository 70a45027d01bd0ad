// TShape: one collision of the physics library, owned by the shape, in the
// shape world. Shapes are made from geometry (surface trees and hulls) or
// read from a shape file: the int32 220 followed by the physics library's
// own serialisation of the collision.
#pragma once

#include <array>
#include <string_view>

#include "engine/core/class_registry.h"

struct NewtonCollision;

namespace engine {

class Stream;

// The offset that stands a library cylinder, capsule or cone upright at a
// position (rows in memory order).
std::array<float, 16> UprightMatrix(const float* position);

class TShape : public Object {
  ENGINE_CLASS(TShape)
 public:
  static constexpr int NEWTONSERIALIZATIONVERSION = 220;

  NewtonCollision* newtonCollision = nullptr;
  // The shape world the collision was made in (see shapes::Generation).
  unsigned generation = 0;

  // Makes the shape world if it is needed and the physics library loads.
  TShape();
  ~TShape() override;

  // Takes over a collision just made in the current shape world.
  void Adopt(NewtonCollision* collision);
  // Hands the collision over to the caller, who releases it.
  NewtonCollision* TakeCollision() noexcept;

  int MakeUnique();
  // Releases the collision; a second call does nothing.
  int Free();

  // Reads a shape file from the stream's position (the stream stays open)
  // or from a path. Null when the path does not open, the header is not 220,
  // the physics library is missing or the record does not read as one
  // collision.
  static Ref<TShape> Load(Stream& source);
  static Ref<TShape> Load(std::string_view path);
  // Writes a shape file; 0 when the path does not open.
  int Save(Stream& target);
  int Save(std::string_view path);
};

// Shape builders, all in the shape world with shape id 0. Cylinders,
// capsules and cones stand upright (the library lays them along x); a
// position, when given, offsets them. Each returns null when the physics
// library is missing.
Ref<TShape> LoadShape(std::string_view path);
int SaveShape(TShape& shape, std::string_view path);
Ref<TShape> CreateShapeBox(float width, float height, float depth);
Ref<TShape> CreateShapeSphere(float radius, const float* offsetMatrix);
Ref<TShape> CreateShapeCylinder(float radius, float height, const float* position);
Ref<TShape> CreateShapeChamferCylinder(float radius, float height, const float* position);
Ref<TShape> CreateShapeCapsule(float radius, float height, const float* position);
Ref<TShape> CreateShapeCone(float radius, float height);
// Null as soon as a member has no collision.
Ref<TShape> CreateShapeCompound(TShape* const* shapes, int count);
Ref<TShape> CreateShapeNull();

}  // namespace engine
