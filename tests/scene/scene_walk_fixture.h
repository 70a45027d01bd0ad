// Pieces of the octree, group and update tests: a drawable stand-in entity
// of any kind (a box of a given size), and a view through a convex solid
// standing in for a camera.
#pragma once

#include <random>
#include <set>
#include <vector>

#include "engine/core/solid.h"
#include "engine/scene/group.h"
#include "engine/scene/octree_node.h"
#include "engine/scene/pivot.h"
#include "engine/scene/render_view.h"
#include "engine/scene/scene_viewer.h"
#include "scene_fixture.h"

namespace scene_test {

// The entities a walk passed, and a visitor that records them.
using Found = std::set<TEntity*>;
inline int Collect(TEntity& e, void* found) {
  static_cast<Found*>(found)->insert(&e);
  return 1;
}

// A renderable entity that answers the given class id and joins the group
// list of that kind (pivots for kinds without a list of their own).
class Thing : public TPivot {
 public:
  explicit Thing(int cls = kClassMesh) : cls_(cls) { IncrementRenderableEntities(1); }
  int GetClass() const override { return cls_; }
  LinkRef AddToGroup(TGroup& g) override {
    switch (cls_) {
      case kClassMesh: return g.meshes->AddFirst(this);
      case kClassModel: return g.models->AddFirst(this);
      case kClassEmitter: return g.emitters->AddFirst(this);
      case kClassTerrain: return g.terrains->AddFirst(this);
      case kClassCorona: return g.coronas->AddFirst(this);
      case kClassSpotLight: return g.spotlights->AddFirst(this);
      case kClassPointLight: return g.pointlights->AddFirst(this);
      case kClassDirectionalLight: return g.directionallights->AddFirst(this);
      case kClassBody:
      case kClassController: return g.bodies->AddFirst(this);
      default: return TPivot::AddToGroup(g);
    }
  }

 private:
  int cls_;
};

// A thing whose box is a cube of side `side` around `at` (world space).
inline Ref<Thing> MakeThing(const TVec3& at, float side = 1, int cls = kClassMesh) {
  Ref<Thing> t = New<Thing>(cls);
  const float h = side / 2;
  t->localaabb.x0 = t->localaabb.y0 = t->localaabb.z0 = -h;
  t->localaabb.x1 = t->localaabb.y1 = t->localaabb.z1 = h;
  t->localaabb.Update();
  t->haslocalaabb = 1;
  t->SetPosition(at, 1);
  return t;
}

inline TAABB Box(float x0, float y0, float z0, float x1, float y1, float z1) {
  return TAABB::FromCorners(x0, y0, z0, x1, y1, z1);
}

// A perspective (or orthographic) view from a pivot through a solid; every
// class reaches `range` unless classRange gives it its own. Each walk
// should start a new render pass.
class SolidView : public SceneViewer {
 public:
  SolidView(Ref<TSolid> volume, const TVec3& position, float range = 100000)
      : volume_(std::move(volume)), range_(range) {
    camera_ = engine::CreatePivot(nullptr);
    camera_->SetPosition(position, 1);
  }
  TEntity& ViewEntity() override { return *camera_; }
  int IsLight() const override { return light; }
  int ProjectionMode() const override { return projection; }
  float NearRange() const override { return 0.1f; }
  float FarRange() const override { return range_; }
  float CullRange(int cls) const override {
    return cls >= 0 && cls < 4 && classRange[cls] > 0 ? classRange[cls] : range_;
  }
  const TSolid& Frustum() const override { return *volume_; }

  int projection = 1;
  int light = 0;
  float classRange[4] = {0, 0, 0, 0};

 private:
  Ref<TSolid> volume_;
  float range_;
  Ref<TPivot> camera_;
};

// The camera walk as its contract states it, straight over the nodes'
// reflected fields: the entities (and their order) that
// TOctreeNode::ForEachVisibleEntityDo must pass to fn.
inline void ReferenceVisibleWalk(TOctreeNode& node, SceneViewer& view, TOctreeNode::VisibleEntityFn fn, void* extra,
                                 int test) {
  Ref<TOctreeNode> hold(&node);
  for (int cls = 0; cls < TOctreeNode::kVisibleClasses; ++cls) {
    if (!node.ranges[cls] || !node.entities[cls]) continue;
    // The list and the link after the visited entity are held: an entity
    // taken out before its turn ends the list's walk.
    Ref<TList> list = node.entities[cls];
    LinkRef l(list->FirstLink());
    while (l) {
      LinkRef next(l->NextLink());
      if (Object* v = l->Value()) {
        TEntity& e = *static_cast<TEntity*>(v);
        if (!e.Hidden() && !e.Culled(view)) fn(e, view, extra);
      }
      l = next;
    }
  }
  if (node.isleaf) return;
  for (int n = 0; n < 8; ++n) {
    Ref<TOctreeNode> c = node.child[n];
    if (!c || c->totalentities == 0 || !c->DetermineVisibleRanges(view)) continue;
    int inner = test;
    if (inner) {
      if (view.CullsAABB(c->aabb)) continue;
      if (view.Frustum().ContainsAABB(c->aabb)) inner = 0;
    }
    ReferenceVisibleWalk(*c, view, fn, extra, inner);
  }
}

// `count` things (seeded) over the default world: cubes from 0.5 to 6 wide
// and a few up to 300, so that they sit at every depth of the tree, in view
// classes 0 to 4, every seventh one hidden while it stays in the tree.
inline std::vector<Ref<Thing>> ScatterThings(TWorld& world, int count, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> coordinate(-1000, 1000), small(0.5f, 6), large(6, 300);
  std::uniform_int_distribution<int> cls(0, 4);
  std::vector<Ref<Thing>> things;
  for (int i = 0; i < count; ++i) {
    const TVec3 at{coordinate(random), coordinate(random), coordinate(random)};
    const float side = i % 23 == 0 ? large(random) : small(random);
    things.push_back(MakeThing(at, side));
    things.back()->viewdistance = cls(random);
  }
  // Three on the world's middle planes stay in the root.
  things.push_back(MakeThing({0, 0, 0}, 2));
  things.push_back(MakeThing({0, 300, 40}, 1));
  things.push_back(MakeThing({-200, 0, 0}, 3));
  world.UpdateOctree();
  for (std::size_t i = 0; i < things.size(); i += 7) things[i]->_hidden = 1;
  return things;
}

}  // namespace scene_test
