/*
 * Keeps loaded material references in a process-wide name map that is never deleted. It hands out
 * TMaterial handles that each raise the reference's refcount. Free drops the map entry and
 * releases the keys, programs and textures.
 */
#include "engine/material/material_reference.h"

#include "engine/core/log.h"
#include "engine/material/material.h"
#include "engine/material/shader.h"
#include "engine/texture/texture.h"

namespace engine {

const ClassInfo& TMaterialReference::StaticClass() {
  return DescribeClass<TMaterialReference, Object>("TMaterialReference");
}

SharedNameMap<TMaterialReference>& TMaterialReference::NameMap() {
  static auto* m = new SharedNameMap<TMaterialReference>;  // lives for the whole process
  return *m;
}

TMaterialReference* TMaterialReference::Find(const std::string& path) { return NameMap().Find(path); }

TMaterialReference::~TMaterialReference() {
  // Only loaded references carry a name, so a created material is deleted without a log line.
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
