/*
 * Forwards each vegetation command to the terrain's quadtree, so all the layer work happens there.
 * The missing-quadtree case is handled here by answering 0, null or doing nothing. The shadow-mode
 * and bulk-insert switches are engine-wide and go to the vegetation namespace, so they bypass the
 * terrain entirely.
 */
#include "engine/terrain/vegetation_commands.h"

namespace engine {

namespace {
// A raw pointer borrowed from the terrain's Ref; null for a terrain built without a quadtree,
// which every command below checks first.
TQuadTree* Tree(TTerrain& terrain) { return terrain.quadtree.get(); }
}  // namespace

int SetVegetationModel(TTerrain& terrain, const std::string& path, int layer) {
  TQuadTree* tree = Tree(terrain);
  return tree ? tree->SetLayerModel(path, layer) : 0;
}

// One setting for all terrains, not stored on this terrain.
void SetVegetationShadowMode(int mode) { vegetation::SetShadowMode(mode); }

int GetVegetationShadowMode() { return vegetation::ShadowMode(); }

// Also engine-wide; leaving it on keeps every leaf growing by doubling until a clip.
void SetVegetationBulkInsert(int on) { vegetation::SetBulkInsert(on); }
int GetVegetationBulkInsert() { return vegetation::BulkInsert(); }

TVegetationLayer* GetVegetationLayer(TTerrain& terrain, int layer) {
  TQuadTree* tree = Tree(terrain);
  return tree ? tree->Layer(layer) : nullptr;
}

int AddVegetationInstance(TTerrain& terrain, const TMat4& matrix, int layer, float mindistance) {
  TQuadTree* tree = Tree(terrain);
  return tree ? tree->AddInstance(matrix, layer, mindistance) : 0;
}

void ClipVegetationInstances(TTerrain& terrain) {
  // A quadtree whose root does not exist yet is skipped along with a missing quadtree.
  if (TQuadTree* tree = Tree(terrain); tree && tree->root) tree->root->ClipInstances();
}

void SetVegetationCollisionType(TTerrain& terrain, int layer, int type) {
  if (TQuadTree* tree = Tree(terrain)) tree->SetCollisionType(layer, type);
}

void SetVegetationViewRange(TTerrain& terrain, int layer, float distance) {
  if (TQuadTree* tree = Tree(terrain)) tree->SetLayerViewDistance(layer, distance);
}

void DeleteVegetationLayer(TTerrain& terrain, int layer) {
  if (TQuadTree* tree = Tree(terrain)) tree->DeleteLayer(layer);
}

int CountVegetationInstances(TTerrain& terrain, int layer) {
  TQuadTree* tree = Tree(terrain);
  return tree ? tree->CountInstances(layer) : 0;
}

}  // namespace engine
