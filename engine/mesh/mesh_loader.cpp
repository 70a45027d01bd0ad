#include "engine/mesh/mesh_loader.h"

#include "engine/core/error.h"
#include "engine/mesh/mesh.h"

namespace engine {

const ClassInfo& TMeshLoader::StaticClass() {
  return DescribeClass<TMeshLoader, Object>("TMeshLoader", [](auto& c) {
    c.template Field<&TMeshLoader::extension>("extension");
  });
}

Ref<TMesh> TMeshLoader::Load(const std::string&) { RuntimeError("TMeshLoader has no Load of its own."); }

LoaderRegistry<TMeshLoader>& TMeshLoader::Registry() {
  static auto* r = new LoaderRegistry<TMeshLoader>;  // lives for the whole process
  return *r;
}

}  // namespace engine
