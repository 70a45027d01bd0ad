// Shared pieces of the mesh tests: a current world made as the host makes
// one (physics library for the surface collision trees), a small GL window
// for locking, a view stand-in that keeps draw queues, and a light stand-in
// whose volume reaches every mesh.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/object.h"
#include "engine/mesh/mesh.h"
#include "engine/render/draw_queues.h"
#include "engine/render/light.h"
#include "engine/scene/pivot.h"
#include "engine/scene/render_view.h"
#include "engine/scene/world.h"
#include "support/open_view.h"

namespace mesh_test {

using namespace engine;

class MeshTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  Ref<TWorld> world_;
};

// A view that draws everything it is handed: nothing is culled, occlusion
// is off, and depth-sort records are collected.
class FakeView : public test_support::OpenView, public DrawQueues {
 public:
  FakeView() { NewZSortMap(); }
  void QueueSurface(TEntity& e, TSurface& s, const float* skinning) override {
    DrawQueues::QueueSurface(*this, e, s, skinning);
  }
  int DepthSortPass() const override { return DrawQueues::DepthSortPass(); }
  bool CollectsDepthSorted() const override { return DrawQueues::CollectsDepthSorted(); }
};

// A point light that reaches every mesh and counts its refreshes. Its box
// spans 10 units each way; it stands in the world's root group.
class FakeLight : public TLight {
 public:
  FakeLight();
  int refreshes = 0;
  int GetClass() const override { return kClassPointLight; }
  LinkRef AddToGroup(TGroup& g) override;
  int AffectsMesh(const TMesh&) override { return 1; }
  int Refresh(const TMesh* mesh) override {
    ++refreshes;
    return TLight::Refresh(mesh);
  }
};

// The face normal of a triangle by the winding rule: (b - a) x (c - b).
TVec3 FaceNormal(const TSurface& s, int triangle);

// The number of a world's meshes (its mesh list).
int CountWorldMeshes(const TWorld& w);

}  // namespace mesh_test
