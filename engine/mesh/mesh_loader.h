// The mesh loaders. TMeshLoader reads one kind of mesh file into a new
// entity tree in the current world; loaders are registered by extension in
// its registry, and LoadMesh picks one by the extension of the resolved
// path. The engine's loader is TGMFMeshLoader ("gmf").
#pragma once

#include <string>

#include "engine/core/class_registry.h"
#include "engine/core/loader_registry.h"

namespace engine {

class TMesh;

// Load (which returns the root of the new tree) and Registry() come from
// AssetLoader.
class TMeshLoader : public AssetLoader<TMeshLoader, TMesh> {
  ENGINE_CLASS(TMeshLoader)
};

// Reads the file with LoadGMF (gmf_loader.h).
class TGMFMeshLoader : public TMeshLoader {
  ENGINE_CLASS(TGMFMeshLoader)
 public:
  Ref<TMesh> Load(const std::string& path) override;
};

}  // namespace engine
