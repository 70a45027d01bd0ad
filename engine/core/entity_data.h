// The host's opaque user pointer, wrapped so an entity can hold it as an object.
#pragma once

#include "engine/core/class_registry.h"

namespace engine {

class TEntityData : public Object {
  ENGINE_CLASS(TEntityData)
 public:
  void* data = nullptr;  // pointer-sized: the host's pointer, unchanged
};

}  // namespace engine
