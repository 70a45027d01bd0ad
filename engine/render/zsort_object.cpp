#include "engine/render/zsort_object.h"

#include "engine/scene/entity.h"
#include "engine/surface/surface.h"

namespace engine {

const ClassInfo& TZSortObject::StaticClass() {
  return DescribeClass<TZSortObject, Object>("TZSortObject", [](auto& c) {
    c.template Field<&TZSortObject::o>("o");
    c.template Field<&TZSortObject::surface>("surface");
    c.template Field<&TZSortObject::distsqrd>("distsqrd");
    c.template Field<&TZSortObject::order>("order");
  });
}

}  // namespace engine
