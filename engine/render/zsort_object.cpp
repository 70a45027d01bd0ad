/*
 * Registers TZSortObject with the class registry, with Object as its base.
 */
#include "engine/render/zsort_object.h"

#include "engine/scene/entity.h"
#include "engine/surface/surface.h"

namespace engine {

const ClassInfo& TZSortObject::StaticClass() {
  return DescribeClass<TZSortObject, Object>("TZSortObject");
}

}  // namespace engine
