// The scene octree's camera walk against testing every entity: 100,000
// small entities spread evenly over a world of the default size, and a
// pyramid-shaped view volume that holds about 1 percent of them. Both ways
// run the same per-entity cull test on the entities they consider; the
// octree skips the nodes whose cubes lie outside the view. After the runs
// the ratio of the two times is printed.
#include <benchmark/benchmark.h>

#include "bench/ratio_reporter.h"
#include "bench/scattered_scene.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/core/solid.h"
#include "engine/scene/octree_node.h"
#include "engine/scene/pivot.h"
#include "engine/scene/scene_viewer.h"
#include "engine/scene/world.h"
#include "engine/startup.h"

namespace {

using namespace engine;

using bench_scene::kEntities;
using bench_scene::Thing;

class PyramidView : public SceneViewer {
 public:
  PyramidView() : volume_(SolidPyramid(600, 716, 600)) {
    // The apex (0, 358, 0) moved to the camera at (0, 300, 0).
    volume_->Translate(0, -58, 0);
    volume_->Update();
    camera_ = CreatePivot(nullptr);
    camera_->SetPosition(TVec3{0, 300, 0}, 1);
  }
  TEntity& ViewEntity() override { return *camera_; }
  int IsLight() const override { return 0; }
  int ProjectionMode() const override { return 1; }
  float NearRange() const override { return 0.1f; }
  float FarRange() const override { return 100000; }
  float CullRange(int) const override { return 100000; }
  const TSolid& Frustum() const override { return *volume_; }
  // As a camera tests boxes: outside when wholly in front of one face.
  int CullsAABB(const TAABB& box) override {
    for (const TFace& f : volume_->face) {
      const float x = f.nx > 0 ? box.x0 : box.x1, y = f.ny > 0 ? box.y0 : box.y1, z = f.nz > 0 ? box.z0 : box.z1;
      if (f.DistanceToPoint({x, y, z}) > 0) return 1;
    }
    return 0;
  }

 private:
  Ref<TSolid> volume_;
  Ref<TPivot> camera_;
};

struct Scene {
  Ref<TWorld> world;
  std::vector<Ref<Thing>> things;
  std::unique_ptr<PyramidView> view;

  Scene() {
    LibraryStartup();
    world = New<TWorld>();
    things = bench_scene::Scatter(*world);
    view = std::make_unique<PyramidView>();
  }
};

Scene& TheScene() {
  static auto* s = new Scene;
  return *s;
}

int Count(TEntity&, SceneViewer&, void* n) { return ++*static_cast<int*>(n); }

void OctreeWalk(benchmark::State& state) {
  Scene& s = TheScene();
  int seen = 0;
  for (auto _ : state) {
    RenderView::AdvanceRenderPass();
    seen = 0;
    s.world->octree->ForEachVisibleEntityDo(*s.view, &Count, &seen, 1);
    benchmark::DoNotOptimize(seen);
  }
  state.counters["visible"] = seen;
  state.counters["visible %"] = 100.0 * seen / kEntities;
}

void TestEveryEntity(benchmark::State& state) {
  Scene& s = TheScene();
  int seen = 0;
  for (auto _ : state) {
    RenderView::AdvanceRenderPass();
    seen = 0;
    for (const auto& t : s.things)
      if (!t->Hidden() && !t->Culled(*s.view)) ++seen;
    benchmark::DoNotOptimize(seen);
  }
  state.counters["visible"] = seen;
  state.counters["visible %"] = 100.0 * seen / kEntities;
}

BENCHMARK(OctreeWalk)->Unit(benchmark::kMicrosecond);
BENCHMARK(TestEveryEntity)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::RunWithRatio(argc, argv, bench::RatioReporter("TestEveryEntity", "OctreeWalk", "every entity / octree time ratio"));
}
