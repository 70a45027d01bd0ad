#include "engine/material/material_reference.h"

#include "engine/core/log.h"
#include "engine/material/material.h"
#include "engine/material/shader.h"
#include "engine/texture/texture.h"

namespace engine {

const ClassInfo& TMaterialReference::StaticClass() {
  return DescribeClass<TMaterialReference, Object>("TMaterialReference", [](auto& c) {
    c.template Field<&TMaterialReference::refcount>("refcount");
    c.template Field<&TMaterialReference::texture>("texture");
    c.template Field<&TMaterialReference::clampMode>("clampMode");
    c.template Field<&TMaterialReference::shader>("shader");
    c.template Field<&TMaterialReference::shadowshader>("shadowshader");
    c.template Field<&TMaterialReference::name>("name");
    c.template Field<&TMaterialReference::depthmask>("depthmask");
    c.template Field<&TMaterialReference::colormask>("colormask");
    c.template Field<&TMaterialReference::alphatest>("alphatest");
    c.template Field<&TMaterialReference::usenormals>("usenormals");
    c.template Field<&TMaterialReference::depthtest>("depthtest");
    c.template Field<&TMaterialReference::cullface>("cullface");
    c.template Field<&TMaterialReference::blendmode>("blendmode");
    c.template Field<&TMaterialReference::color>("color");
    c.template Field<&TMaterialReference::collisionType>("collisionType");
    c.template Field<&TMaterialReference::lighting>("lighting");
    c.template Field<&TMaterialReference::castshadows>("castshadows");
    c.template Field<&TMaterialReference::zsort>("zsort");
    c.template Field<&TMaterialReference::overlay>("overlay");
    c.template Field<&TMaterialReference::invisible>("invisible");
    c.template Field<&TMaterialReference::bumpscale>("bumpscale");
    c.template Field<&TMaterialReference::specular>("specular");
    c.template Field<&TMaterialReference::gloss>("gloss");
    c.template Field<&TMaterialReference::stipple>("stipple");
    c.template Field<&TMaterialReference::DrawCallback>("DrawCallback");
    c.template Field<&TMaterialReference::EnableCallback>("EnableCallback");
    c.template Field<&TMaterialReference::DisableCallback>("DisableCallback");
  });
}

SharedNameMap<TMaterialReference>& TMaterialReference::NameMap() {
  static auto* m = new SharedNameMap<TMaterialReference>;  // lives for the whole process
  return *m;
}

TMaterialReference* TMaterialReference::Find(const std::string& path) { return NameMap().Find(path); }

TMaterialReference::~TMaterialReference() {
  if (!name.empty()) log::Print("Deleting material reference \"" + name + "\"");
  Free();
}

void TMaterialReference::Free() {
  if (!name.empty()) NameMap().EraseIfHolds(name, this);
  keys.clear();
  shader = nullptr;
  shadowshader = nullptr;
  for (Ref<TTexture>& t : texture) t = nullptr;
}

Ref<TMaterial> TMaterialReference::Instance() {
  auto handle = New<TMaterial>();
  handle->reference = this;
  ++refcount;
  return handle;
}

}  // namespace engine
