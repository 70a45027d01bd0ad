/*
 * Registers the shader, uniform, attribute and material classes, installs a loader for the "mat"
 * extension, and builds the stipple mask. The geometry module's start-up calls this before
 * registering its own classes.
 */
#include "engine/geometry/shader_material_module.h"

#include "engine/core/class_registry.h"
#include "engine/geometry/attribute.h"
#include "engine/geometry/mat_material_loader.h"
#include "engine/geometry/material.h"
#include "engine/geometry/material_commands.h"
#include "engine/geometry/shader.h"
#include "engine/geometry/uniform.h"

namespace engine::geometry {

void InitShadersAndMaterials() {
  for (const ClassInfo* c : {&TShader::StaticClass(), &TShaderReference::StaticClass(), &TUniform::StaticClass(),
                             &TAttribute::StaticClass(), &TMaterial::StaticClass(),
                             &TMaterialReference::StaticClass(), &TMaterialLoader::StaticClass(),
                             &TMatMaterialLoader::StaticClass()})
    class_registry::Register(*c);

  // The registry is given the raw pointer of the loader, keyed by the same "mat" string that is
  // set as its extension.
  auto mat = New<TMatMaterialLoader>();
  mat->extension = "mat";
  TMaterialLoader::Registry().Register("mat", mat.get());
  StippleMask();  // built now, before any drawing
}

}  // namespace engine::geometry
