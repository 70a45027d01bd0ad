// Pieces of the octree, group and update tests: a drawable stand-in entity
// of any kind (a box of a given size), and a view through a convex solid
// standing in for a camera.
#pragma once

#include <set>

#include "engine/core/solid.h"
#include "engine/scene/group.h"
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
// class reaches `range`. Each walk should start a new render pass.
class SolidView : public SceneViewer {
 public:
  SolidView(Ref<TSolid> volume, const TVec3& position, float range = 100000)
      : volume_(std::move(volume)), range_(range) {
    camera_ = engine::CreatePivot(nullptr);
    camera_->SetPosition(position, 1);
  }
  TEntity& ViewEntity() override { return *camera_; }
  int IsLight() const override { return 0; }
  int ProjectionMode() const override { return projection; }
  float NearRange() const override { return 0.1f; }
  float FarRange() const override { return range_; }
  float CullRange(int) const override { return range_; }
  const TSolid& Frustum() const override { return *volume_; }

  int projection = 1;

 private:
  Ref<TSolid> volume_;
  float range_;
  Ref<TPivot> camera_;
};

}  // namespace scene_test
