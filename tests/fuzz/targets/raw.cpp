// Raw height files: as a texture (the "raw", "r16" and "r32" loader) and as
// a terrain's height map.
#include "engine/terrain/terrain.h"
#include "engine/terrain/terrain_commands.h"
#include "engine/texture/texture.h"
#include "engine/texture/texture_commands.h"
#include "fuzz_support.h"

namespace {
engine::Ref<engine::TTerrain>& Terrain() {
  static auto* t = new engine::Ref<engine::TTerrain>;
  return *t;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartWithWindow();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FreshFolder();
  for (const char* name : {"heights.raw", "heights.r16", "heights.r32"}) {
    const std::string path = fuzz::WriteFile(name, fuzz::Text(data, size));
    engine::Ref<engine::TTexture> texture = engine::LoadTexture(path, 0);
  }
  // The terrain lives across inputs: reading heights into it is what a
  // scene file's side file does. 64 is the smallest terrain made.
  if (!Terrain()) Terrain() = engine::CreateTerrain(64);
  if (Terrain()) Terrain()->LoadHeightmap(fuzz::WriteFile("heights.raw", fuzz::Text(data, size)));
  engine::Collector::Collect();
  return 0;
}
