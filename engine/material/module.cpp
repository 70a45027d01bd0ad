/*
 * Registers the shader and material classes with the class registry and installs a
 * TMatMaterialLoader under the extension "mat". startup::Once makes every later call return at
 * once.
 */
#include "engine/material/module.h"

#include "engine/core/class_registry.h"
#include "engine/core/startup.h"
#include "engine/material/attribute.h"
#include "engine/material/material.h"
#include "engine/material/material_commands.h"
#include "engine/material/material_loader.h"
#include "engine/material/shader.h"
#include "engine/material/uniform.h"

namespace engine::materials {

void InitModule() {
  if (!startup::Once("material")) return;
  for (const ClassInfo* c : {&TShader::StaticClass(), &TShaderReference::StaticClass(), &TUniform::StaticClass(),
                             &TAttribute::StaticClass(), &TMaterial::StaticClass(),
                             &TMaterialReference::StaticClass(), &TMaterialLoader::StaticClass(),
                             &TMatMaterialLoader::StaticClass()})
    class_registry::Register(*c);

  auto mat = New<TMatMaterialLoader>();
  // The loader's own extension matches its registry key, so a path ending in .mat finds this
  // loader.
  mat->extension = "mat";
  TMaterialLoader::Registry().Register("mat", mat.get());
  StippleMask();  // built now, before any drawing
}

}  // namespace engine::materials
