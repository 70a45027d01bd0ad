#include "engine/mesh/mesh_loading.h"

#include "engine/core/abstract_path.h"
#include "engine/core/file_lookup.h"
#include "engine/core/loader_registry.h"
#include "engine/core/log.h"
#include "engine/mesh/mesh.h"
#include "engine/mesh/mesh_loader.h"
#include "engine/mesh/mesh_reference.h"
#include "engine/scene/world.h"
#include "engine/scene/world_commands.h"

namespace engine {

namespace {

Ref<TWorld>& LoadingWorldHolder() {
  static auto* world = new Ref<TWorld>;  // lives for the whole process
  return *world;
}

// Makes a world current for its lifetime and puts the one before it back,
// also when the load raises an error.
class CurrentWorldScope {
 public:
  explicit CurrentWorldScope(TWorld* w) : previous_(TWorld::Current()) { TWorld::SetCurrent(w); }
  ~CurrentWorldScope() { TWorld::SetCurrent(previous_.get()); }
  CurrentWorldScope(const CurrentWorldScope&) = delete;
  CurrentWorldScope& operator=(const CurrentWorldScope&) = delete;

 private:
  Ref<TWorld> previous_;
};

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

}  // namespace

TWorld* MeshLoadingWorld() {
  Ref<TWorld>& world = LoadingWorldHolder();
  if (!world) {
    Ref<TWorld> previous(TWorld::Current());
    world = scene::CreateWorld();
    TWorld::SetCurrent(previous.get());
  }
  return world.get();
}

void FreeMeshLoadingWorld() {
  // A freed world has no physics world left: the next load makes a new one.
  if (Ref<TWorld>& world = LoadingWorldHolder()) {
    world->Free();
    world.reset();
  }
  TMeshReference::ForgetAll();
}

Ref<TMesh> LoadMesh(const std::string& url, TEntity* parent, int flags) {
  const bool quiet = (flags & kLoadMeshQuiet) != 0;
  const bool unique = (flags & kLoadMeshUnique) != 0;
  std::string path = paths::AbstractPath(url);
  if (path.empty()) {
    if (!quiet) log::Warning("Failed to load mesh " + Quoted(url) + ": Path not found.");
    return nullptr;
  }
  if (LowerExtension(path) == "fbx") {
    if (!ConvertFBXToGMF(path)) return nullptr;
    path = files::ReplaceExtension(path, "gmf");
  }
  if (LowerExtension(path) == "dae") {
    if (!ConvertDAEToGMF(path)) return nullptr;
    path = files::ReplaceExtension(path, "gmf");
  }
  // Every result lives in the current world: without one, say so before a
  // master is read that no copy could be made of.
  scene::RequireCurrentWorld();
  if (!unique)
    if (TMeshReference* ref = TMeshReference::Find(path)) return ref->Instance(parent);

  Ref<TMeshLoader> loader(TMeshLoader::Registry().ForPath(files::Lower(path)));
  if (!loader) {
    log::Warning("Failed to load mesh " + Quoted(path) + ": No loader available for extension.");
    return nullptr;
  }
  TWorld* target = TWorld::Current();
  if (!unique) {
    target = MeshLoadingWorld();
    if (!target) {
      log::Warning("Failed to load mesh " + Quoted(path) + ": No world to load it into.");
      return nullptr;
    }
  }
  Ref<TMesh> mesh;
  {
    CurrentWorldScope scope(target);
    log::AppLog("Loading mesh " + Quoted(path) + "...", log::kPlain);
    mesh = loader->Load(path);
  }
  if (!mesh) {
    log::Warning("Failed to load mesh " + Quoted(path) + ": Mesh loader failed.");
    return nullptr;
  }
  if (unique) {
    if (parent) mesh->SetParent(parent, 0);
    return mesh;
  }
  Ref<TMeshReference> ref = CreateMeshReference(*mesh, path);
  return ref->Instance(parent);
}

}  // namespace engine
