/*
 * Registers the vertex array, element array and surface classes with the class registry, skipped
 * when startup::Once reports that the "surface" key was already used.
 */
#include "engine/surface/module.h"

#include "engine/core/class_registry.h"
#include "engine/core/startup.h"
#include "engine/surface/element_array.h"
#include "engine/surface/surface.h"
#include "engine/surface/vertex_array.h"

namespace engine::surfaces {

void InitModule() {
  if (!startup::Once("surface")) return;
  for (const ClassInfo* c : {&TVertexArray::StaticClass(), &TElementArray::StaticClass(), &TSurface::StaticClass()})
    class_registry::Register(*c);
}

}  // namespace engine::surfaces
