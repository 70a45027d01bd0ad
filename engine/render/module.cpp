#include "engine/render/module.h"

#include "engine/core/startup.h"
#include "engine/render/batch.h"
#include "engine/render/light.h"
#include "engine/render/zsort_object.h"

namespace engine::render {

void InitModule() {
  if (!startup::Once("render")) return;
  class_registry::Register(TBatch::StaticClass());
  class_registry::Register(TZSortObject::StaticClass());
  class_registry::Register(TLight::StaticClass());
}

}  // namespace engine::render
