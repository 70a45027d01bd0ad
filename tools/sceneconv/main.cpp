// sceneconv: converts a COLLADA scene into an FBX file.
//
//   sceneconv <scene.dae> <scene.fbx> [<flags>]
//
// The engine starts it when a mesh or animation with the extension "dae" is
// loaded, with the FBX file beside the source as the second argument and
// the flags 0, and then hands the FBX file to modelconv. The flags are a
// whole number kept for later use; no flag is defined yet. The FBX file is
// written whole or not at all, as FBX text: this importer library reads its
// own binary FBX files wrongly, its text files well.
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <assimp/Exporter.hpp>
#include <assimp/Importer.hpp>
#include <charconv>
#include <iostream>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "tools/convert_support/convert_support.h"

namespace {

constexpr const char* kProgram = "sceneconv";
constexpr std::size_t kHeadBytes = 64 * 1024;

// The FBX writer takes key times for seconds whatever the animation's tick
// rate says, so every animation is given in seconds.
void KeysInSeconds(aiScene& scene) {
  for (unsigned a = 0; a < scene.mNumAnimations; ++a) {
    aiAnimation& anim = *scene.mAnimations[a];
    const double ticksPerSecond = anim.mTicksPerSecond > 0 ? anim.mTicksPerSecond : 25.0;
    anim.mDuration /= ticksPerSecond;
    anim.mTicksPerSecond = 1;
    for (unsigned c = 0; c < anim.mNumChannels; ++c) {
      aiNodeAnim& ch = *anim.mChannels[c];
      for (unsigned k = 0; k < ch.mNumPositionKeys; ++k) ch.mPositionKeys[k].mTime /= ticksPerSecond;
      for (unsigned k = 0; k < ch.mNumRotationKeys; ++k) ch.mRotationKeys[k].mTime /= ticksPerSecond;
      for (unsigned k = 0; k < ch.mNumScalingKeys; ++k) ch.mScalingKeys[k].mTime /= ticksPerSecond;
    }
  }
}

// The FBX writer takes a skeleton's bind pose from where its nodes rest, not
// from the bones' offset matrices. So each weighted bone is first put into
// the pose its weights were made in: the mesh node's placement, then the
// inverse offset. (Animations are unaffected; only the rest pose changes.)
void RestInBindPose(aiScene& scene) {
  std::unordered_map<const aiNode*, aiMatrix4x4> global, bind;
  std::vector<aiNode*> order;
  auto walk = [&](auto& self, aiNode* n, const aiMatrix4x4& parent) -> void {
    order.push_back(n);
    global[n] = parent * n->mTransformation;
    for (unsigned i = 0; i < n->mNumChildren; ++i) self(self, n->mChildren[i], global[n]);
  };
  walk(walk, scene.mRootNode, aiMatrix4x4());
  for (aiNode* n : order)
    for (unsigned i = 0; i < n->mNumMeshes; ++i) {
      const aiMesh& mesh = *scene.mMeshes[n->mMeshes[i]];
      for (unsigned b = 0; b < mesh.mNumBones; ++b)
        if (const aiNode* bone = scene.mRootNode->FindNode(mesh.mBones[b]->mName))
          bind.emplace(bone, global[n] * aiMatrix4x4(mesh.mBones[b]->mOffsetMatrix).Inverse());
    }
  if (bind.empty()) return;
  // Parents first, so each node's new place is known before its children's.
  std::unordered_map<const aiNode*, aiMatrix4x4> placed;
  for (aiNode* n : order) {
    const aiMatrix4x4 parent = n->mParent ? placed[n->mParent] : aiMatrix4x4();
    if (auto it = bind.find(n); it != bind.end()) n->mTransformation = aiMatrix4x4(parent).Inverse() * it->second;
    placed[n] = parent * n->mTransformation;
  }
}

void Convert(const std::string& source, const std::string& target) {
  if (!convert::LooksLikeCollada(convert::ReadHead(source, kHeadBytes)))
    throw convert::Failure(convert::Quoted(source) + " is not a COLLADA file");

  Assimp::Importer importer;
  if (!importer.ReadFile(source, aiProcess_ValidateDataStructure))
    throw convert::Failure("cannot read COLLADA file " + convert::Quoted(source) + ": " + importer.GetErrorString());
  std::unique_ptr<aiScene> scene(importer.GetOrphanedScene());
  KeysInSeconds(*scene);
  RestInBindPose(*scene);

  Assimp::Exporter exporter;
  const aiExportDataBlob* blob = exporter.ExportToBlob(scene.get(), "fbxa");
  if (!blob || !blob->data)
    throw convert::Failure("cannot write FBX for " + convert::Quoted(source) + ": " + exporter.GetErrorString());
  convert::ReplaceFile(target, blob->data, blob->size);
  std::cout << kProgram << ": wrote " << convert::Quoted(target) << std::endl;
}

bool ParseFlags(const char* text) {
  const std::string s = text;
  int flags = 0;
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), flags);
  return error == std::errc() && end == s.data() + s.size();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4 || (argc == 4 && !ParseFlags(argv[3]))) {
    std::cerr << "usage: " << kProgram << " <scene.dae> <scene.fbx> [<flags>]" << std::endl;
    return convert::kExitUsage;
  }
  return convert::RunConverter(kProgram, [&] { Convert(argv[1], argv[2]); });
}
