/*
 * Gives the two mesh loader classes their class descriptors and lets the GMF loader hand each load
 * to LoadGMF.
 */
#include "engine/mesh/mesh_loader.h"

#include "engine/mesh/gmf_loader.h"
#include "engine/mesh/mesh.h"

namespace engine {

const ClassInfo& TMeshLoader::StaticClass() {
  return DescribeClass<TMeshLoader, Object>("TMeshLoader");
}

const ClassInfo& TGMFMeshLoader::StaticClass() {
  return DescribeClass<TGMFMeshLoader, TMeshLoader>("TGMFMeshLoader");
}

Ref<TMesh> TGMFMeshLoader::Load(const std::string& path) { return LoadGMF(path); }

}  // namespace engine
