// Writing a planned scene as GMF nodes: entities with their transforms and
// names, surfaces with every vertex kind the mesh has, bone indices and
// weights, materials and animation keys.
#pragma once

#include <assimp/scene.h>

#include <string>

#include "tools/gmf/gmf_writer.h"
#include "tools/modelconv/key_sampler.h"
#include "tools/modelconv/scene_layout.h"

namespace modelconv {

// The file's matrix of a transform: rows i, j, k, t, where the scene keeps
// columns (a point is the matrix times a column vector there, a row vector
// times the matrix in the engine).
gmf::Matrix ToGMF(const aiMatrix4x4& m);

// The "material" value of a surface: the material's name, or without one
// the name of its diffuse texture file, as a ".mat" file name that the
// engine looks for beside the model and then by abstract path. Empty when
// the material has neither, or is the importer's stand-in.
std::string MaterialFileName(const aiMaterial& material);

struct BuildStats {
  int entities = 0, surfaces = 0, bones = 0, frames = 0;
  int unweightedVertices = 0;  // vertices of skinned meshes without a bone
};

// The FILE node of the scene. `animation` may be null.
gmf::Node BuildGMF(const aiScene& scene, const Layout& layout, const SampledAnimation* animation, BuildStats& stats);

}  // namespace modelconv
