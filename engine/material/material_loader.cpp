#include "engine/material/material_loader.h"

#include "engine/core/error.h"

namespace engine {

const ClassInfo& TMaterialLoader::StaticClass() {
  return DescribeClass<TMaterialLoader, Object>("TMaterialLoader", [](auto& c) {
    c.template Field<&TMaterialLoader::extension>("extension");
  });
}

Ref<TMaterialReference> TMaterialLoader::Load(const std::string&) {
  RuntimeError("TMaterialLoader has no Load of its own.");
}

LoaderRegistry<TMaterialLoader>& TMaterialLoader::Registry() {
  static auto* r = new LoaderRegistry<TMaterialLoader>;  // lives for the whole process
  return *r;
}

}  // namespace engine
