/*
 * Adapts the MAT file reader to the material loader interface: Load passes the path to
 * LoadMaterialMat and returns its result, null included.
 */
#include "engine/material/mat_material_loader.h"

#include "engine/material/mat_file.h"

namespace engine {

const ClassInfo& TMatMaterialLoader::StaticClass() {
  return DescribeClass<TMatMaterialLoader, TMaterialLoader>("TMatMaterialLoader", [](auto&) {});
}

Ref<TMaterialReference> TMatMaterialLoader::Load(const std::string& path) { return LoadMaterialMat(path); }

}  // namespace engine
