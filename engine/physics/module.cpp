/*
 * Registers TShape with the class registry once; startup::Once turns every later call into a
 * return.
 */
#include "engine/physics/module.h"

#include "engine/core/class_registry.h"
#include "engine/core/startup.h"
#include "engine/physics/shape.h"

namespace engine::physics {

void InitModule() {
  if (!startup::Once("physics")) return;
  class_registry::Register(TShape::StaticClass());
}

}  // namespace engine::physics
