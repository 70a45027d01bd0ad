// ZNE scene files through LoadScene, with their side files: the input holds
// the scene, the terrain's heights, its hidden tiles, two vegetation
// instance files, the alpha map and a model the scene may name
// (fuzz::Split), each under the name the reader looks for.
#include "engine/material/shader_commands.h"
#include "engine/scene/pivot.h"
#include "engine/scenefile/scene_commands.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartWithWindow();
  // Every terrain loads the normal-map program; held here, it stays built
  // between inputs instead of being compiled again for each (the driver's
  // compiling was most of an input's time).
  fuzz::Keep(engine::LoadShader("abstract::generic.vert", "abstract::sobel.frag", "", 120));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FreshFolder();
  const auto parts = fuzz::Split(data, size, 7);
  const std::string path = fuzz::WriteFile("scene.zne", parts[0]);
  const char* const sides[] = {"scene_height.raw", "scene.vis", "scene_vegetation0.dat", "scene_vegetation1.dat",
                               "scene_alpha.dds", "model.gmf"};
  for (std::size_t i = 0; i < 6; ++i)
    if (!parts[i + 1].empty()) fuzz::WriteFile(sides[i], parts[i + 1]);
  engine::Ref<engine::TPivot> root = engine::LoadScene(path);
  root.reset();
  fuzz::Clean();
  return 0;
}
