// ZNE scene files through LoadScene, with their side files: the input holds
// the scene, the terrain's heights, its hidden tiles, two vegetation
// instance files, the alpha map and a model the scene may name
// (fuzz::Split), each under the name the reader looks for.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/material/shader_commands.h"
#include "engine/scene/pivot.h"
#include "engine/scenefile/scene_commands.h"
#include "engine/scenefile/scene_reader.h"
#include "fuzz_support.h"

namespace {

// The height samples an input's terrains ask for, all together: the square
// of every value given to a "resolution" key. A terrain's reading and
// building does the same work for every sample, so a scene of several
// terrains thousands of samples a side tells nothing that a smaller one
// does not, yet takes seconds and gigabytes; such inputs are skipped.
constexpr long long kMostSamples = 1024LL * 1024;

long long TerrainSamples(std::string_view scene) {
  using namespace engine::scenefile;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(scene.data());
  SceneText text(std::vector<std::uint8_t>(bytes, bytes + scene.size()));
  long long samples = 0;
  while (!text.AtEnd() && samples <= kMostSamples) {
    const std::string line = text.NextLine();
    const auto key = KeyAndValueOf(Trim(line));
    if (!key || key->first != "resolution") continue;
    const long long side = IntegerOf(key->second);
    if (side > 0) samples += side * side;  // at most INT_MAX squared
  }
  return samples;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartWithWindow();
  // Every terrain loads the normal-map program; held here, it stays built
  // between inputs instead of being compiled again for each (the driver's
  // compiling was most of an input's time).
  fuzz::Keep(engine::LoadShader("abstract::generic.vert", "abstract::sobel.frag", "", 120));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto parts = fuzz::Split(data, size, 7);
  if (TerrainSamples(parts[0]) > kMostSamples) {
    // Counted, so a campaign can tell how much of its run was skipped.
    static long long skipped = 0;
    ++skipped;
    if ((skipped & (skipped - 1)) == 0 || skipped % 4096 == 0)
      std::fprintf(stderr, "zne: %lld inputs skipped for their terrains' size\n", skipped);
    return -1;  // not kept in the corpus
  }
  fuzz::FreshFolder();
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
