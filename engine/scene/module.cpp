#include "engine/scene/module.h"

#include "engine/core/startup.h"

namespace engine::scene {

void InitModule() {
  if (!startup::Once("scene")) return;
}

}  // namespace engine::scene
