// TGMFMeshLoader: the mesh loader of the extension "gmf"; it reads the
// file with LoadGMF.
#pragma once

#include "engine/mesh/mesh_loader.h"

namespace engine {

class TGMFMeshLoader : public TMeshLoader {
  ENGINE_CLASS(TGMFMeshLoader)
 public:
  Ref<TMesh> Load(const std::string& path) override;
};

}  // namespace engine
