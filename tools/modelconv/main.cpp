// modelconv: converts an FBX model into the engine's GMF model file.
//
//   modelconv <model.fbx> [<model.gmf>]
//
// The GMF file goes beside the source with its name and the extension
// ".gmf", unless a second argument names it. The engine starts this program
// when a mesh or animation with the extension "fbx" is loaded and judges the
// conversion by the output file alone; this program writes it whole or not
// at all. Scenes become left-handed (z mirrored, triangle order reversed)
// with texture coordinates counted from the image's top, as the engine
// draws them.
#include <assimp/config.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <assimp/Importer.hpp>
#include <iostream>
#include <optional>
#include <string>

#include "tools/convert_support/convert_support.h"
#include "tools/gmf/gmf_writer.h"
#include "tools/modelconv/gmf_from_scene.h"
#include "tools/modelconv/key_sampler.h"
#include "tools/modelconv/scene_layout.h"

namespace {

constexpr const char* kProgram = "modelconv";
constexpr std::size_t kHeadBytes = 64 * 1024;

constexpr unsigned kSteps = aiProcess_ValidateDataStructure | aiProcess_Triangulate | aiProcess_SortByPType |
                            aiProcess_JoinIdenticalVertices | aiProcess_GenSmoothNormals | aiProcess_CalcTangentSpace |
                            aiProcess_LimitBoneWeights | aiProcess_ConvertToLeftHanded;

std::string Count(int n, const std::string& one, const std::string& many = "") {
  return std::to_string(n) + " " + (n == 1 ? one : many.empty() ? one + "s" : many);
}

void Convert(const std::string& source, const std::string& target) {
  if (!convert::LooksLikeFBX(convert::ReadHead(source, kHeadBytes)))
    throw convert::Failure(convert::Quoted(source) + " is not an FBX file");

  Assimp::Importer importer;
  // Pivots folded into the nodes' transforms, not kept as helper nodes.
  importer.SetPropertyBool(AI_CONFIG_IMPORT_FBX_PRESERVE_PIVOTS, false);
  importer.SetPropertyInteger(AI_CONFIG_PP_SBP_REMOVE, aiPrimitiveType_POINT | aiPrimitiveType_LINE);
  importer.SetPropertyInteger(AI_CONFIG_PP_LBW_MAX_WEIGHTS, 4);
  const aiScene* scene = importer.ReadFile(source, kSteps);
  if (!scene)
    throw convert::Failure("cannot read FBX file " + convert::Quoted(source) + ": " + importer.GetErrorString());

  const modelconv::Layout layout = modelconv::PlanLayout(*scene);
  std::optional<modelconv::SampledAnimation> animation;
  if (scene->mNumAnimations > 0) animation = modelconv::SampleAnimation(*scene, *scene->mAnimations[0]);

  modelconv::BuildStats stats;
  const gmf::Node file = modelconv::BuildGMF(*scene, layout, animation ? &*animation : nullptr, stats);
  const std::vector<std::uint8_t> bytes = gmf::Serialize(file);
  convert::ReplaceFile(target, bytes.data(), bytes.size());

  // Standard output goes to the engine's log.
  std::cout << kProgram << ": wrote " << convert::Quoted(target) << ": " << Count(stats.entities, "entity", "entities")
            << ", " << Count(stats.surfaces, "surface") << ", " << Count(stats.bones, "bone") << ", "
            << Count(stats.frames, "frame") << std::endl;
  if (scene->mNumAnimations > 1)
    std::cout << kProgram << ": note: only the first of " << scene->mNumAnimations << " animations ("
              << convert::Quoted(animation->name) << ") is kept" << std::endl;
  if (animation)
    for (const std::string& name : animation->unmatched)
      std::cout << kProgram << ": note: the animation channel of " << convert::Quoted(name)
                << " names no node and is left out" << std::endl;
  if (stats.unweightedVertices > 0)
    std::cout << kProgram << ": note: " << stats.unweightedVertices
              << " vertices of skinned meshes have no bone weights" << std::endl;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::cerr << "usage: " << kProgram << " <model.fbx> [<model.gmf>]" << std::endl;
    return convert::kExitUsage;
  }
  const std::string source = argv[1];
  const std::string target = argc == 3 ? argv[2] : convert::WithExtension(source, "gmf");
  return convert::RunConverter(kProgram, [&] { Convert(source, target); });
}
