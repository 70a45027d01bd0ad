// The material loaders. TMaterialLoader reads one kind of material file;
// loaders are registered by extension in its registry, and LoadMaterial
// picks one by the extension of the resolved path. The engine's loader is
// TMatMaterialLoader, of MAT material files ("mat").
#pragma once

#include <string>

#include "engine/core/class_registry.h"
#include "engine/core/loader_registry.h"
#include "engine/material/material_reference.h"

namespace engine {

// Load and Registry() come from AssetLoader.
class TMaterialLoader : public AssetLoader<TMaterialLoader, TMaterialReference> {
  ENGINE_CLASS(TMaterialLoader)
};

// Reads the file with LoadMaterialMat (mat_file.h).
class TMatMaterialLoader : public TMaterialLoader {
  ENGINE_CLASS(TMatMaterialLoader)
 public:
  Ref<TMaterialReference> Load(const std::string& path) override;
};

}  // namespace engine
