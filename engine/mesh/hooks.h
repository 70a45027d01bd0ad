// The mesh layer's hooks (see scene/hooks.h for the convention). The lights
// whose shadows cover a mesh belong to the renderer: a mesh keeps them as
// entities and reaches them only through these entries, which the renderer
// fills in at its start-up. Only the renderer makes lights, so while an
// entry is empty a mesh has none to reach.
#pragma once

namespace engine {
class TEntity;
class TMesh;
}  // namespace engine

namespace engine::meshes {

struct MeshHooks {
  // Pairs the mesh with a shadow-casting light entity that the mesh's box
  // walk found, when the light's volume reaches the mesh; the light then
  // redraws its shadows.
  void (*offerLight)(TEntity& light, TMesh& mesh) = nullptr;
  // The light drops the mesh from its own map.
  void (*unlinkLight)(TEntity& light, TMesh& mesh) = nullptr;
  // The light redraws its shadows because of the mesh.
  void (*refreshLight)(TEntity& light, const TMesh& mesh) = nullptr;
};

// The one table (never destroyed).
MeshHooks& Hooks();

}  // namespace engine::meshes
