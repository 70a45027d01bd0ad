// MAT material files through LoadMaterial, with the shader sources and a
// texture they may name in the same folder: the input holds the material,
// a vertex source, a fragment source and a DDS texture (fuzz::Split).
#include "engine/material/material.h"
#include "engine/material/material_commands.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartWithWindow();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FreshFolder();
  const auto parts = fuzz::Split(data, size, 4);
  const std::string path = fuzz::WriteFile("material.mat", parts[0]);
  fuzz::WriteFile("shader.vert", parts[1]);
  fuzz::WriteFile("shader.frag", parts[2]);
  fuzz::WriteFile("texture.dds", parts[3]);
  engine::Ref<engine::TMaterial> material = engine::LoadMaterial(path, 0);
  material.reset();
  fuzz::Clean();
  return 0;
}
