/*
 * Sets up the mesh folder once per process. It registers its five classes and a GMF loader for the
 * "gmf" extension, adds the freeing of the mesh loading world to the shutdown steps of the worlds,
 * and sends animation files through LoadMesh.
 */
#include "engine/mesh/module.h"

#include "engine/core/class_registry.h"
#include "engine/core/startup.h"
#include "engine/mesh/gmf_node.h"
#include "engine/mesh/mesh.h"
#include "engine/mesh/mesh_loader.h"
#include "engine/mesh/mesh_loading.h"
#include "engine/mesh/mesh_reference.h"
#include "engine/scene/animation.h"
#include "engine/scene/hooks.h"

namespace engine::meshes {

void InitModule() {
  if (!startup::Once("mesh")) return;
  for (const ClassInfo* c : {&TMesh::StaticClass(), &TMeshLoader::StaticClass(), &TGMFMeshLoader::StaticClass(),
                             &TMeshReference::StaticClass(), &TGMFNode::StaticClass()})
    class_registry::Register(*c);
  auto gmf = New<TGMFMeshLoader>();
  gmf->extension = "gmf";
  TMeshLoader::Registry().Register("gmf", gmf.get());
  // With the worlds, before the physics library is unloaded.
  startup::AddShutdownStep(startup::kShutdownWorlds, FreeMeshLoadingWorld);
  // LoadAnimation reads key frames through the model file reader.
  scene::Hooks().animation.loadAnimationFile = [](const std::string& path) -> Ref<TEntity> {
    AnimationOnlyScope animationOnly;
    // Inside the animation-only scope; kLoadMeshUnique gives each animation its own tree, not a
    // shared copy.
    return LoadMesh(path, nullptr, kLoadMeshUnique);
  };
}

}  // namespace engine::meshes
