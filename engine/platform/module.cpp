/*
 * Registers the TQuery class with the class registry, guarded by startup::Once so that repeat
 * calls do nothing.
 */
#include "engine/platform/module.h"

#include "engine/core/class_registry.h"
#include "engine/core/startup.h"
#include "engine/platform/query.h"

namespace engine::platform {

void InitModule() {
  if (!startup::Once("platform")) return;
  class_registry::Register(TQuery::StaticClass());
}

}  // namespace engine::platform
