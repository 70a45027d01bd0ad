/*
 * Registers the two material loader classes with the class registry, the MAT loader under the base
 * loader class. The MAT loader hands reading to LoadMaterialMat.
 */
#include "engine/material/material_loader.h"

#include "engine/material/mat_file.h"

namespace engine {

const ClassInfo& TMaterialLoader::StaticClass() {
  return DescribeClass<TMaterialLoader, Object>("TMaterialLoader");
}

const ClassInfo& TMatMaterialLoader::StaticClass() {
  return DescribeClass<TMatMaterialLoader, TMaterialLoader>("TMatMaterialLoader");
}

Ref<TMaterialReference> TMatMaterialLoader::Load(const std::string& path) { return LoadMaterialMat(path); }

}  // namespace engine
