#include "engine/terrain/module.h"

#include "engine/core/class_registry.h"
#include "engine/core/startup.h"
#include "engine/scene/hooks.h"
#include "engine/terrain/patches.h"
#include "engine/terrain/sector.h"
#include "engine/terrain/terrain.h"
#include "engine/terrain/terrain_layer.h"

namespace engine::terrain {

namespace {

// What picking and the character controller reach of a terrain.
void InstallHooks() {
  scene::TerrainHooks& hooks = scene::Hooks().terrain;
  hooks.countHiddenTiles = [](const TEntity& e) {
    const auto* t = dynamic_cast<const TTerrain*>(&e);
    return t ? t->counthiddentiles : 0;
  };
  hooks.resolution = [](const TEntity& e) {
    const auto* t = dynamic_cast<const TTerrain*>(&e);
    return t ? t->resolution : 0;
  };
  hooks.tileVisibility = [](TEntity& e, int x, int z) {
    const auto* t = dynamic_cast<const TTerrain*>(&e);
    return t ? t->GetTileVisibility(x, z) : 1;
  };
}

}  // namespace

void InitModule() {
  if (!startup::Once("terrain")) return;
  for (const ClassInfo* c : {&TTerrain::StaticClass(), &TSector::StaticClass(), &TTerrainLayer::StaticClass()})
    class_registry::Register(*c);
  RegisterPatchFiles();
  InstallHooks();
}

}  // namespace engine::terrain
