// TShape: one collision of the physics library, owned by the shape, in the
// shape world. Shapes are made from geometry (surface trees and hulls) or
// read from a shape file: the int32 220 followed by the physics library's
// own serialisation of the collision.
#pragma once

#include <string_view>

#include "engine/core/class_registry.h"

struct NewtonCollision;

namespace engine {

class Stream;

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

}  // namespace engine
