// GMF model files through LoadMesh, as a host loads a model file: the tree,
// its surfaces (uploaded to the card), materials named beside it, bones and
// animation keys.
#include "engine/mesh/mesh.h"
#include "engine/mesh/mesh_loading.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartWithWindow();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FreshFolder();
  const std::string path = fuzz::WriteFile("model.gmf", fuzz::Text(data, size));
  if (engine::Ref<engine::TMesh> mesh = engine::LoadMesh(path, nullptr, engine::kLoadMeshUnique)) mesh->Free();
  fuzz::Clean();
  return 0;
}
