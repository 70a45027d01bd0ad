/*
 * Starts the terrain subsystem: InitModule registers the terrain and vegetation classes, builds
 * and registers the patch files, then fills the scene and render hook tables with functions that
 * reach into a TTerrain. Each hook takes a generic entity and casts it, so an entity that is not a
 * terrain gets a neutral answer instead of terrain data.
 */
#include "engine/terrain/module.h"

#include "engine/core/class_registry.h"
#include "engine/core/startup.h"
#include "engine/render/hooks.h"
#include "engine/scene/hooks.h"
#include "engine/scene/pick.h"
#include "engine/terrain/billboard.h"
#include "engine/terrain/container.h"
#include "engine/terrain/patches.h"
#include "engine/terrain/quadtree.h"
#include "engine/terrain/sector.h"
#include "engine/terrain/terrain.h"
#include "engine/terrain/terrain_batch.h"
#include "engine/terrain/terrain_commands.h"
#include "engine/terrain/terrain_layer.h"
#include "engine/terrain/vegetation_draw.h"

namespace engine::terrain {

namespace {

// What picking and the character controller reach of a terrain.
void InstallHooks() {
  scene::TerrainHooks& hooks = scene::Hooks().terrain;
  // Entities that are not terrains answer 0 hidden tiles, resolution 0, tile visibility 1 and
  // elevation 0.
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
  hooks.pickVegetation = [](TEntity& e, const TVec3& start, const TVec3& end, int collisionType, float radius) {
    auto* t = dynamic_cast<TTerrain*>(&e);
    if (!t || !t->quadtree || !t->quadtree->root) return;
    // A counted reference keeps the tree alive for the length of the pick; lineEnd starts at the
    // segment's end and the leaves shorten it as they hit.
    Ref<TQuadTree> tree = t->quadtree;
    scene::CurrentPick().lineEnd = end;
    tree->root->Pick(start, end, collisionType, radius);
  };
  render::Hooks().terrain.drawVegetation = &vegetation::DrawVegetation;
  InstallDrawHooks();
  render::Hooks().terrain.detail = &GetTerrainDetail;
  render::Hooks().terrain.setDetail = &TerrainDetail;
  render::Hooks().terrain.elevation = [](TEntity& e, float x, float z) {
    const auto* t = dynamic_cast<const TTerrain*>(&e);
    return t ? t->GetElevation(x, z) : 0.0f;
  };
}

}  // namespace

void InitModule() {
  // Later calls return here, so classes, files and hooks are set up once.
  if (!startup::Once("terrain")) return;
  for (const ClassInfo* c :
       {&TTerrain::StaticClass(), &TSector::StaticClass(), &TTerrainLayer::StaticClass(), &TQuadTree::StaticClass(),
        &TQuadTreeNode::StaticClass(), &TQuadTreeLeaf::StaticClass(), &TVegetationLayer::StaticClass(),
        &TVegetationObject::StaticClass(), &TBillboard::StaticClass(), &TContainer::StaticClass(),
        &TTerrainBatch::StaticClass()})
    class_registry::Register(*c);
  // Registers the ten embedded patch files that MakePatchSurfaces later reads by name.
  RegisterPatchFiles();
  InstallHooks();
}

}  // namespace engine::terrain
