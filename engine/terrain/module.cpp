#include "engine/terrain/module.h"

#include "engine/core/startup.h"

namespace engine::terrain {

void InitModule() {
  if (!startup::Once("terrain")) return;
}

}  // namespace engine::terrain
