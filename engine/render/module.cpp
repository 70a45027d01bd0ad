#include "engine/render/module.h"

#include "engine/core/startup.h"

namespace engine::render {

void InitModule() {
  if (!startup::Once("render")) return;
}

}  // namespace engine::render
