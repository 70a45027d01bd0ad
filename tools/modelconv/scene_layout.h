// How an imported scene becomes the entity tree of a GMF file.
//
// Every node of the scene becomes one entity, in the same place of the
// hierarchy and with the same name, so that animation files converted from
// the same rig line up with the model child by child. What kind of entity
// it becomes follows from how the engine skins:
//
// - A bone drives the skinning matrices of the nearest mesh with surfaces
//   above it. So the surfaces of a skinned mesh go to the skin holder: the
//   lowest node above every bone of its skeleton and the node that held the
//   mesh. Meshes that share bones share a holder.
// - The nodes of a skeleton (the weighted bones, the nodes between them and
//   the holder, and the bare nodes hanging below them) become BONE entities
//   with file-wide bone indices. Their transforms are the bind pose that the
//   bone weights were made in, so that skinning starts from the rest shape.
// - Meshes without bones stay on their node. When that node is a bone or a
//   skin holder they go to an extra mesh entity below it (the last child),
//   so that no bone finds them instead of its skin.
// - Other nodes with surfaces are MESH entities, the rest NODE entities.
#pragma once

#include <assimp/scene.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace modelconv {

enum class EntityKind { kNode, kMesh, kBone };

// One aiMesh as a surface of an entity.
struct SurfacePlan {
  unsigned mesh = 0;
  // Carries the mesh's vertices from its node's space into the entity's.
  aiMatrix4x4 transform;
  bool skinned = false;
};

struct EntityPlan {
  const aiNode* node = nullptr;  // null for the extra entity of a node's meshes
  std::string name;
  EntityKind kind = EntityKind::kNode;
  int boneIndex = -1;
  aiMatrix4x4 local;  // transform relative to the parent entity
  std::vector<SurfacePlan> surfaces;
  std::vector<std::unique_ptr<EntityPlan>> children;
};

struct Layout {
  std::unique_ptr<EntityPlan> root;
  // Bone index of every skeleton node.
  std::unordered_map<const aiNode*, int> boneIndex;
  int boneCount = 0;
  // The node each bone name of a mesh refers to, in scene order.
  std::unordered_map<std::string, const aiNode*> nodeByName;
};

// Plans the tree. Throws convert::Failure for a scene the engine cannot
// take (a bone naming no node, more bones than skinning addresses).
Layout PlanLayout(const aiScene& scene);

}  // namespace modelconv
