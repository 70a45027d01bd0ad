// TMatMaterialLoader: the loader of MAT material files ("mat").
#pragma once

#include "engine/material/material_loader.h"

namespace engine {

class TMatMaterialLoader : public TMaterialLoader {
  ENGINE_CLASS(TMatMaterialLoader)
 public:
  Ref<TMaterialReference> Load(const std::string& path) override;
};

}  // namespace engine
