/*
 * Carries the quadtree's inner-node work: it builds a complete tree by subdivision, sends instance
 * adds and point lookups down through ChildIndexAt, and keeps per-layer counts along the parent
 * links. Queries, picks and draws walk down the children and skip any child with no instances.
 * Before a box test they rebuild a stale box, then prune by box or view distance; leaves override
 * the same virtuals to act on their own instances. Invalidation flags go up the parent chain and
 * rebuilds happen on the way down. So a node's aabb and viewdistance only hold once UpdateAABB or
 * GetViewDistance has cleared its flag.
 */
#include "engine/terrain/quadtree_node.h"

#include <GL/glew.h>

#include <exception>

#include "engine/core/log.h"
#include "engine/core/solid.h"
#include "engine/material/shader_commands.h"
#include "engine/render/camera.h"
#include "engine/scene/entity_commands.h"
#include "engine/scene/pick.h"
#include "engine/scene/render_view.h"
#include "engine/scene/scene_viewer.h"
#include "engine/terrain/quadtree.h"
#include "engine/terrain/quadtree_leaf.h"

namespace engine {

namespace {

// The guide program of the debug boxes, loaded once (a failed load is not
// tried again).
TShader* GuideShader() {
  static Ref<TShader>* shader = nullptr;
  static bool tried = false;
  if (!tried) {
    tried = true;
    try {
      // A throw leaves the pointer null, so from then on Debug draws nothing.
      shader = new Ref<TShader>(LoadShader("abstract::guide.vert", "abstract::guide.frag", "", 120));
    } catch (const std::exception& e) {
      log::Warning(std::string("Guide shader not loaded: ") + e.what());
    }
  }
  return shader ? shader->get() : nullptr;
}

bool HasInstances(const TQuadTreeNode& n, int layerplusone) {
  // A layerplusone of 0 matches any layer; a layer out of range matches nothing, e.g. layerplusone
  // 33 with 32 layers gives false.
  if (layerplusone == 0) return n.totalinstances > 0;
  if (!vegetation::ValidLayer(layerplusone - 1)) return false;
  return n.instancecount[static_cast<std::size_t>(layerplusone - 1)] > 0;
}

}  // namespace

const ClassInfo& TQuadTreeNode::StaticClass() {
  return DescribeClass<TQuadTreeNode, Object>("TQuadTreeNode");
}

// ---- helpers -------------------------------------------------------------------

int TQuadTreeNode::ChildIndexAt(float x, float z) const {
  // Points on a centre line go to the lower side: x == cx picks child 0 or 2, and z == cz picks 0
  // or 1, e.g. (cx, cz + 1) gives 2.
  if (x > cx) return z > cz ? 3 : 1;
  return z > cz ? 2 : 0;
}

TVec3 TQuadTreeNode::ViewPosition(RenderView& camera) {
  // A light measures vegetation distances from its cull position when it has one, otherwise from
  // its entity's translation like any camera.
  if (camera.IsLight())
    if (const TVec3* p = camera.CullPosition()) return *p;
  return camera.ViewEntity().mat.Translation();
}

int TQuadTreeNode::FrustumContains(RenderView& camera, const TAABB& box) {
  auto* c = dynamic_cast<TCamera*>(&camera.ViewEntity());
  // Only a TCamera with a frustum can answer; all 8 box corners inside counts as contained,
  // anything less gives 0.
  return c && c->frustum && c->CountAABBPointsInFrustum(box) == 8 ? 1 : 0;
}

TQuadTreeLeaf* TQuadTreeNode::FindLeafAtPoint(const TVec3& point) {
  // Descends one child per level; a point outside the square still picks a border child, since
  // ChildIndexAt only compares with the centre; a missing child gives null.
  const Ref<TQuadTreeNode>& c = child[static_cast<std::size_t>(ChildIndexAt(point.x, point.z))];
  return c ? c->FindLeafAtPoint(point) : nullptr;
}

// ---- building ------------------------------------------------------------------

void TQuadTreeNode::Populate(int depth) {
  // Each subdivision bumps the tree's counter, so level numbers nodes in the order Populate
  // reached them, not by depth.
  if (tree) level = ++tree->levels;
  const float xs[3] = {x0, cx, x1}, zs[3] = {z0, cz, z1};
  for (int i = 0; i < 4; ++i) {
    Ref<TQuadTreeNode> c;
    // At depth 0 the four children are leaves, so Populate(1) on a root makes 4 inner nodes of 4
    // leaves each, every leaf at the same depth.
    if (depth > 0) c = New<TQuadTreeNode>();
    else c = New<TQuadTreeLeaf>();
    c->tree = tree;
    c->parent = this;
    // Bit 0 of i picks the x half and bit 1 the z half, matching ChildIndexAt: i = 3 gives
    // (cx..x1, cz..z1).
    const int ix = i & 1, iz = i >> 1;
    c->x0 = xs[ix], c->x1 = xs[ix + 1];
    c->z0 = zs[iz], c->z1 = zs[iz + 1];
    c->cx = (c->x0 + c->x1) / 2;
    c->cz = (c->z0 + c->z1) / 2;
    child[static_cast<std::size_t>(i)] = c;
    if (depth > 0) c->Populate(depth - 1);
  }
}

void TQuadTreeNode::Free() {
  for (Ref<TQuadTreeNode>& c : child)
    if (c) {
      c->Free();
      c.reset();
    }
  tree = nullptr;
  parent = nullptr;
  aabb = TAABB{};
}

// ---- instances -----------------------------------------------------------------

int TQuadTreeNode::AddInstance(const TMat4& matrix, int layer, float mindistance) {
  // Routed by the matrix translation's x and z; a missing child rejects the instance with 0.
  const Ref<TQuadTreeNode>& c = child[static_cast<std::size_t>(ChildIndexAt(matrix.tx, matrix.tz))];
  return c ? c->AddInstance(matrix, layer, mindistance) : 0;
}

void TQuadTreeNode::ClipInstances() {
  for (const Ref<TQuadTreeNode>& c : child)
    if (c) c->ClipInstances();
}

void TQuadTreeNode::FreeInstances(int layer) {
  if (!vegetation::ValidLayer(layer)) return;
  for (const Ref<TQuadTreeNode>& c : child)
    if (c) c->FreeInstances(layer);
  // The children are cleared first, then this node takes its own layer count off its total;
  // ancestors are not updated, unlike DecrementInstanceCounter.
  int& count = instancecount[static_cast<std::size_t>(layer)];
  totalinstances -= count;
  count = 0;
  if (totalinstances == 0) aabbinvalid = 0;
}

void TQuadTreeNode::IncrementInstanceCounter(int layer) {
  for (TQuadTreeNode* n = this; n; n = n->parent) {
    ++n->totalinstances;
    ++n->instancecount[static_cast<std::size_t>(layer)];
  }
}

void TQuadTreeNode::DecrementInstanceCounter(int layer) {
  for (TQuadTreeNode* n = this; n; n = n->parent) {
    --n->totalinstances;
    --n->instancecount[static_cast<std::size_t>(layer)];
    // An emptied node drops its mark, because walks skip nodes with no instances and would never
    // rebuild their box.
    if (n->totalinstances == 0) n->aabbinvalid = 0;
  }
}

// ---- boxes ---------------------------------------------------------------------

void TQuadTreeNode::InvalidateAABB() {
  // Up to the root every time: a node left marked while it was empty (boxes
  // are only rebuilt where instances are) says nothing of its parents.
  for (TQuadTreeNode* n = this; n; n = n->parent)
    if (n->totalinstances > 0) n->aabbinvalid = 1;
}

void TQuadTreeNode::InvalidateAABBDown(int layer) {
  // Marks this node and every node below, whatever the layer.
  aabbinvalid = 1;
  for (const Ref<TQuadTreeNode>& c : child)
    if (c) c->InvalidateAABBDown(layer);
}

void TQuadTreeNode::UpdateAABB(int layer) {
  bool first = true;
  TAABB box;
  for (const Ref<TQuadTreeNode>& c : child) {
    // Children with no instances add nothing; stale children are rebuilt before their box is
    // merged, and with no such child the default TAABB is kept.
    if (!c || c->totalinstances == 0) continue;
    if (c->aabbinvalid) c->UpdateAABB(layer);
    if (first) box = c->aabb;
    else box.Add(c->aabb);
    first = false;
  }
  box.Update();
  aabb = box;
  aabbinvalid = 0;
}

// ---- view distances ------------------------------------------------------------

void TQuadTreeNode::InvalidateViewDistance() {
  // Up to the root every time: a node's cache is rebuilt from its counts
  // alone, so a marked node says nothing about its parent (a parent drawn
  // before its children were ever asked holds a fresh value above children
  // still marked from their construction).
  for (TQuadTreeNode* n = this; n; n = n->parent) n->viewdistanceinvalidated = {1, 1};
}

int TQuadTreeNode::GetViewDistance(int which) {
  // Any nonzero value selects the shadow distance.
  which = which == 0 ? 0 : 1;
  const int mode = vegetation::ShadowMode();
  // The shadow distance depends on the shadow mode: a new mode rebuilds it.
  if (which == 1 && mode != viewdistanceshadowmode) viewdistanceinvalidated[1] = 1;
  if (viewdistanceinvalidated[static_cast<std::size_t>(which)] && tree) {
    // Both distances are rebuilt together from the layers with instances here, e.g. view ranges
    // 100 and 300 with only the first casting shadows at 80 give (300, 80), and both flags clear.
    viewdistance = {0, 0};
    viewdistanceshadowmode = mode;
    for (int i = 0; i < kLayers; ++i) {
      if (instancecount[static_cast<std::size_t>(i)] == 0) continue;
      const TVegetationLayer* l = tree->Layer(i);
      if (!l) continue;
      viewdistance[0] = std::max(viewdistance[0], l->viewrange);
      if (l->CastsShadows(mode)) viewdistance[1] = std::max(viewdistance[1], l->ShadowViewDistance());
    }
    viewdistanceinvalidated = {0, 0};
  }
  const float v = viewdistance[static_cast<std::size_t>(which)];
  // Truncated toward zero; a distance beyond the integers counts as none.
  return v >= 0 && v < 2.0e9f ? static_cast<int>(v) : 0;
}

void TQuadTreeNode::SetLayerViewDistance(int layer, float distance) {
  // Marks nodes holding the layer, going down through the children that hold it; ancestors are not
  // marked, and the distance is not stored, since the next GetViewDistance reads the layer ranges.
  if (!vegetation::ValidLayer(layer) || instancecount[static_cast<std::size_t>(layer)] == 0) return;
  viewdistanceinvalidated = {1, 1};
  for (const Ref<TQuadTreeNode>& c : child)
    if (c) c->SetLayerViewDistance(layer, distance);
}

int TQuadTreeNode::IsVisibleToCamera(RenderView& camera) {
  // Ordinary cameras always see the node; a light sees it only when some layer with instances here
  // casts shadows in the current mode.
  if (!camera.IsLight()) return 1;
  if (!tree) return 0;
  const int mode = vegetation::ShadowMode();
  for (int i = 0; i < kLayers; ++i) {
    if (instancecount[static_cast<std::size_t>(i)] == 0) continue;
    const TVegetationLayer* l = tree->Layer(i);
    if (l && l->CastsShadows(mode)) return 1;
  }
  return 0;
}

// ---- drawing -------------------------------------------------------------------

void TQuadTreeNode::Draw(RenderView& camera, int cullcheck) {
  const TVec3 p = ViewPosition(camera);
  if (cullcheck && FrustumContains(camera, aabb)) cullcheck = 0;
  const int which = camera.IsLight() ? 1 : 0;
  for (const Ref<TQuadTreeNode>& c : child) {
    if (!c || c->totalinstances == 0 || !c->IsVisibleToCamera(camera)) continue;
    const int v = c->GetViewDistance(which);
    // A distance of 0 means no limit; otherwise a child whose box lies farther away is skipped,
    // e.g. v = 200 with the box at 250.
    if (v > 0 && static_cast<float>(v) < c->aabb.DistanceToPoint(p, 0)) continue;
    if (cullcheck && camera.CullsAABB(c->aabb)) continue;
    c->Draw(camera, cullcheck);
    // Debug boxes are drawn after the child itself, and only for non-light views.
    if (scene::DebugSceneGraph() && !camera.IsLight()) c->Debug();
  }
}

void TQuadTreeNode::Debug() {
  TShader* guide = GuideShader();
  if (!guide) return;
  SetShader(guide);
  glColor4f(0, 1, 0, 1);
  render::DrawBoxEdges(aabb);
  glColor4f(1, 1, 1, 1);
  SetShader(nullptr);
}

// ---- walks and queries ---------------------------------------------------------

void TQuadTreeNode::ForEachLeafDo(LeafCallback callback, void* userdata) {
  for (const Ref<TQuadTreeNode>& c : child)
    if (c) c->ForEachLeafDo(callback, userdata);
}

void TQuadTreeNode::ForEachLeafInAABBDo(const TAABB& box, LeafCallback callback, void* userdata) {
  for (const Ref<TQuadTreeNode>& c : child) {
    if (!c) continue;
    // The ground square is what a leaf stands for; heights do not matter.
    if (c->x0 > box.x1 || c->x1 < box.x0 || c->z0 > box.z1 || c->z1 < box.z0) continue;
    c->ForEachLeafInAABBDo(box, callback, userdata);
  }
}

void TQuadTreeNode::FreeBillboards(int layer) {
  for (const Ref<TQuadTreeNode>& c : child)
    if (c) c->FreeBillboards(layer);
}

void TQuadTreeNode::SetCollisionType(int, int) {}

void TQuadTreeNode::RebuildCollision(int layer, int force) {
  for (const Ref<TQuadTreeNode>& c : child)
    if (c) c->RebuildCollision(layer, force);
}

void TQuadTreeNode::ForEachInstanceInAABBDo(const TAABB& box, const InstanceCallback& callback, int layerplusone) {
  // A stale box is rebuilt before the children are tested, and each stale child is rebuilt before
  // its own test.
  if (aabbinvalid) UpdateAABB(-1);
  for (const Ref<TQuadTreeNode>& c : child) {
    if (!c || !HasInstances(*c, layerplusone)) continue;
    if (c->aabbinvalid) c->UpdateAABB(-1);
    if (!c->aabb.IntersectsAABB(box, 0)) continue;
    c->ForEachInstanceInAABBDo(box, callback, layerplusone);
  }
}

void TQuadTreeNode::ForEachInstanceInSolidDo(const TSolid& solid, const InstanceCallback& callback,
                                             int layerplusone) {
  if (aabbinvalid) UpdateAABB(-1);
  for (const Ref<TQuadTreeNode>& c : child) {
    if (!c || !HasInstances(*c, layerplusone)) continue;
    if (c->aabbinvalid) c->UpdateAABB(-1);
    if (!solid.IntersectsAABB(c->aabb)) continue;
    c->ForEachInstanceInSolidDo(solid, callback, layerplusone);
  }
}

int TQuadTreeNode::Pick(const TVec3& p0, const TVec3& p1, int collisiontype, float radius) {
  if (aabbinvalid) UpdateAABB(-1);
  TVec3 end = p1;
  for (const Ref<TQuadTreeNode>& c : child) {
    if (!c || c->totalinstances == 0) continue;
    if (c->aabbinvalid) c->UpdateAABB(-1);
    if (!c->aabb.IntersectsRay(p0, end)) continue;
    // The pick's line end is read before and after each child's pick to see whether a hit below
    // shortened the segment.
    const TVec3 before = scene::CurrentPick().lineEnd;
    if (c->Pick(p0, end, collisiontype, radius)) return 1;
    // A hit below moved the pick's end onto itself: later boxes are tested
    // against what is left of the segment.
    const TVec3 after = scene::CurrentPick().lineEnd;
    if (after.x != before.x || after.y != before.y || after.z != before.z) end = after;
  }
  return 0;
}

}  // namespace engine
