/*
 * Keeps the module switches for vegetation and runs TQuadTree, which owns the 32 vegetation layers
 * and the root node and mostly checks its arguments before handing work to the root's recursion.
 * Layer index checks go through Layer, which answers null outside 0 to 31. Several methods take a
 * counted reference to the tree or layer first so it outlives the call, and model loading and body
 * creation run with the tree's own world made current through WorldScope.
 */
#include "engine/terrain/quadtree.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/mesh/mesh.h"
#include "engine/model/model_commands.h"
#include "engine/physics/physics_binding.h"
#include "engine/scene/scene_viewer.h"
#include "engine/scene/world.h"
#include "engine/terrain/terrain.h"

namespace engine {

namespace vegetation {

namespace {
int& ShadowModeValue() {
  static int mode = 0;
  return mode;
}
int& BulkInsertValue() {
  static int on = 0;
  return on;
}
}  // namespace

int TreeDepth(float size, float leafsize) {
  // Leaves are rounded to the nearest whole: size 3,000 with leafsize 128 gives 23, log2 of 23 is
  // 4.52, less 1 truncates to 3. Size 2,048 gives 16 leaves and depth 3; size 256 gives 2 leaves
  // and depth 0.
  const double leaves = std::floor(double(size) / leafsize + 0.5);
  // NaN fails the first test, and a zero leaf size gives an infinite count; both answer 0.
  if (!(leaves >= 1) || !std::isfinite(leaves)) return 0;
  const double depth = std::trunc(std::log2(leaves) - 1);
  if (!(depth > 0)) return 0;
  // Size 65,536 with 128-unit leaves would give depth 8 and is held to 7.
  return static_cast<int>(std::min<double>(depth, TQuadTree::kMaxDepth));
}

void SetShadowMode(int mode) { ShadowModeValue() = mode; }
int ShadowMode() { return ShadowModeValue(); }
void SetBulkInsert(int on) { BulkInsertValue() = on; }
int BulkInsert() { return BulkInsertValue(); }

}  // namespace vegetation

namespace {

// The current world for the length of a scope.
class WorldScope {
 public:
  explicit WorldScope(TWorld* w) : previous_(TWorld::Current()) {
    // A null world leaves the current one in place; the destructor restores the saved world only
    // if it changed.
    if (w) TWorld::SetCurrent(w);
  }
  ~WorldScope() {
    if (TWorld::Current() != previous_) TWorld::SetCurrent(previous_);
  }
  WorldScope(const WorldScope&) = delete;
  WorldScope& operator=(const WorldScope&) = delete;

 private:
  TWorld* previous_;
};

}  // namespace

const ClassInfo& TQuadTree::StaticClass() {
  return DescribeClass<TQuadTree, Object>("TQuadTree");
}

Ref<TQuadTree> TQuadTree::Create(TTerrain* terrain, float size, float leafsize) {
  Ref<TQuadTree> tree = New<TQuadTree>();
  tree->terrain = terrain;
  tree->world = TWorld::Current();
  for (int i = 0; i < kLayers; ++i) {
    tree->layer[static_cast<std::size_t>(i)] = New<TVegetationLayer>();
    tree->layer[static_cast<std::size_t>(i)]->index = i;
  }
  Ref<TQuadTreeNode> root = New<TQuadTreeNode>();
  root->tree = tree.get();
  // A side that is not finite gives a root of zero extent at the origin.
  const float half = std::isfinite(size) ? size / 2 : 0;
  root->x0 = -half, root->z0 = -half, root->x1 = half, root->z1 = half;
  root->cx = 0, root->cz = 0;
  tree->root = root;
  root->Populate(vegetation::TreeDepth(size, leafsize));
  return tree;
}

TVegetationLayer* TQuadTree::Layer(int index) const {
  return vegetation::ValidLayer(index) ? layer[static_cast<std::size_t>(index)].get() : nullptr;
}

int TQuadTree::CountInstances(int index) const {
  if (!vegetation::ValidLayer(index) || !root) return 0;
  return root->instancecount[static_cast<std::size_t>(index)];
}

void TQuadTree::Free() {
  // The root is freed before the layers are reset, because the leaves look up each layer's scene
  // to destroy their proxies.
  Ref<TQuadTree> hold(this);
  if (root) root->Free();
  for (const Ref<TVegetationLayer>& l : layer)
    if (l) l->FreeBody();
  terrain = nullptr;
  world = nullptr;
  for (Ref<TVegetationLayer>& l : layer) l.reset();
  root.reset();
}

void TQuadTree::RebuildBody(int index) {
  TVegetationLayer* l = Layer(index);
  if (!l || !l->scene) return;
  l->FreeBody();
  // Any old body is gone first, so a layer with collision type 0, no scene collision or no physics
  // library ends with none.
  if (l->collisiontype == 0 || !l->scene->newtonCollision || !physics::LibraryLoaded()) return;
  physics::NewtonSceneCollisionOptimize(l->scene->newtonCollision);
  // The body belongs to the tree's world, whichever world is current now.
  WorldScope scope(world);
  Ref<TBody> body = TBody::Create(l->scene.get());
  if (!body) return;
  body->stepmode = 0;
  body->SetCollisionType(l->collisiontype, 0);
  l->body = body;
}

void TQuadTree::Draw(RenderView& camera) {
  if (!root) return;
  Ref<TQuadTree> hold(this);
  const TVec3 p = TQuadTreeNode::ViewPosition(camera);
  if (root->aabbinvalid) root->UpdateAABB(-1);
  if (root->totalinstances == 0) return;
  // Passes 1 for light views and 0 otherwise; a result of 0 or less sets no limit, and otherwise
  // the root is culled when its box is at least that far from the view.
  const int d = root->GetViewDistance(camera.IsLight() ? 1 : 0);
  if (d > 0 && root->aabb.DistanceToPoint(p, 0) >= static_cast<float>(d)) return;
  root->Draw(camera, 1);
  if (scene::DebugSceneGraph() && !camera.IsLight()) root->Debug();
}

void TQuadTree::SetLayerViewDistance(int index, float distance) {
  TVegetationLayer* l = Layer(index);
  if (!l) return;
  l->viewrange = distance;
  if (root) root->SetLayerViewDistance(index, distance);
}

void TQuadTree::DeleteLayer(int index) {
  TVegetationLayer* l = Layer(index);
  // A layer with no levels has no model to delete, so this answers at once.
  if (!l || l->lodcount == 0) return;
  Ref<TVegetationLayer> hold(l);
  if (root) root->FreeInstances(index);
  l->lodcount = 0;
  l->vegetationobject.clear();
  for (Ref<TBatch>& b : l->batch) b.reset();
  l->FreeBody();
}

int TQuadTree::AddInstance(const TMat4& matrix, int index, float mindistance) {
  if (!Layer(index) || !root) return 0;
  Ref<TQuadTree> hold(this);
  return root->AddInstance(matrix, index, mindistance);
}

void TQuadTree::SetCollisionType(int index, int type) {
  TVegetationLayer* l = Layer(index);
  // Setting the type it already has does nothing; otherwise every leaf's proxies are rebuilt by
  // force and the body made anew.
  if (!l || l->collisiontype == type) return;
  Ref<TQuadTree> hold(this);
  l->collisiontype = type;
  if (l->body) l->body->SetCollisionType(type, 0);
  if (root) root->RebuildCollision(index, 1);
  RebuildBody(index);
}

int TQuadTree::SetLayerModel(const std::string& path, int index) {
  TVegetationLayer* l = Layer(index);
  if (!l) return 0;
  Ref<TQuadTree> hold(this);
  if (path.empty()) {
    DeleteLayer(index);
    return 0;
  }
  Ref<TModel> model;
  {
    WorldScope scope(world);
    model = LoadModel(path, nullptr, nullptr);
  }
  if (!model) return 0;
  // The levels that are meshes with surfaces, at most one per batch slot.
  std::vector<Ref<TVegetationObject>> objects;
  // last ends on the final non-null level visited, mesh or not, and gives the layer its radius and
  // box.
  TEntity* last = nullptr;
  for (const Ref<TEntity>& e : model->LODEntity) {
    if (!e) continue;
    last = e.get();
    auto* mesh = dynamic_cast<TMesh*>(e.get());
    if (!mesh || mesh->surfaces_.empty()) continue;
    if (static_cast<int>(objects.size()) == TVegetationLayer::kMaxLevels) {
      log::Warning("Vegetation model \"" + path + "\" has more than " + std::to_string(TVegetationLayer::kMaxLevels) +
                   " levels; the first " + std::to_string(TVegetationLayer::kMaxLevels) + " are used.");
      break;
    }
    Ref<TVegetationObject> o = New<TVegetationObject>();
    o->surface = mesh->surfaces_;
    objects.push_back(o);
  }
  if (objects.empty()) {
    log::Warning("Vegetation model \"" + path + "\" has no mesh level with surfaces.");
    model->Free();
    return 0;
  }
  l->radius = last->localaabb.radius;
  l->aabb = last->localaabb;
  l->vegetationobject = std::move(objects);
  l->lodcount = static_cast<int>(l->vegetationobject.size());
  for (Ref<TBatch>& b : l->batch) b.reset();
  Ref<TShape> shape = model->modelref ? model->modelref->shape : model->shape;
  // Compared before the layer takes the new shape, to tell whether proxies and body must be
  // rebuilt.
  const bool newShape = shape != l->shape;
  l->shape = shape;
  l->path = model->modelref ? model->modelref->path : std::string();
  // A new model means new billboard textures.
  l->billboardtexture = {};
  if (root) {
    // Instances placed before keep their matrices; their spheres follow the
    // new model's box.
    root->ForEachLeafDo([](TQuadTreeLeaf& leaf, void* layer) { leaf.RefitInstances(*static_cast<int*>(layer)); },
                        &index);
    // Proxies of the old shape must not outlive it.
    root->RebuildCollision(index, newShape && l->collisiontype != 0 ? 1 : 0);
    root->FreeBillboards(index);
    root->InvalidateAABBDown(index);
  }
  if (newShape && l->collisiontype != 0) RebuildBody(index);
  // The layer holds its own references to the level surfaces and the shape, taken above, before
  // the model is freed.
  model->Free();
  return 1;
}

}  // namespace engine
