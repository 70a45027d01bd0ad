#include "engine/render/module.h"

#include "engine/core/startup.h"
#include "engine/render/batch.h"

namespace engine::render {

void InitModule() {
  if (!startup::Once("render")) return;
  class_registry::Register(TBatch::StaticClass());
}

}  // namespace engine::render
