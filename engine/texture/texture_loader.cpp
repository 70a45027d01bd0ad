#include "engine/texture/texture_loader.h"

#include "engine/core/error.h"

namespace engine {

const ClassInfo& TTextureLoader::StaticClass() {
  return DescribeClass<TTextureLoader, Object>("TTextureLoader", [](auto& c) {
    c.template Field<&TTextureLoader::extension>("extension");
  });
}

Ref<TTextureReference> TTextureLoader::Load(const std::string&) {
  RuntimeError("TTextureLoader has no Load of its own.");
}

LoaderRegistry<TTextureLoader>& TTextureLoader::Registry() {
  static auto* r = new LoaderRegistry<TTextureLoader>;  // lives for the whole process
  return *r;
}

}  // namespace engine
