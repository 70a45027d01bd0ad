/*
 * Enters the ten math value classes, from TVec2 to TSolid, in the class registry, each through the
 * ClassInfo that its StaticClass returns.
 */
#include "engine/core/math_classes.h"

#include "engine/core/aabb.h"
#include "engine/core/mat3.h"
#include "engine/core/mat4.h"
#include "engine/core/solid.h"

namespace engine {

// InitModule registers the same ten classes itself, in the same order, through its own list.
void RegisterMathClasses() {
  class_registry::Register(TVec2::StaticClass());
  class_registry::Register(TVec3::StaticClass());
  class_registry::Register(TVec4::StaticClass());
  class_registry::Register(TQuat::StaticClass());
  class_registry::Register(TLine::StaticClass());
  class_registry::Register(TPlane::StaticClass());
  class_registry::Register(TMat3::StaticClass());
  class_registry::Register(TMat4::StaticClass());
  class_registry::Register(TAABB::StaticClass());
  class_registry::Register(TSolid::StaticClass());
}

}  // namespace engine
