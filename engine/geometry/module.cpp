#include "engine/geometry/module.h"

#include "engine/core/startup.h"

namespace engine::geometry {

void InitModule() {
  if (!startup::Once("geometry")) return;
}

}  // namespace engine::geometry
