// A camera's visibility pass over the scene octree against testing every
// entity's box with the same camera: 100,000 small entities spread evenly
// over a world of the default size, and a camera whose view (90 degrees, 500
// units deep) holds about 1 percent of them. Both ways hand each visible
// entity to the camera's queue visitor. After the runs the ratio of the two
// times is printed.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "bench/ratio_reporter.h"
#include "engine/platform/graphics.h"
#include "engine/render/camera.h"
#include "engine/render/render_startup.h"
#include "engine/scene/pivot.h"
#include "engine/scene/world.h"
#include "engine/startup.h"

namespace {

using namespace engine;

constexpr int kEntities = 100000;

// A drawable stand-in: a pivot that counts as renderable, with a box.
class Thing : public TPivot {
 public:
  Thing() { IncrementRenderableEntities(1); }
};

struct Scene {
  Ref<TWorld> world;
  std::vector<Ref<Thing>> things;
  Ref<TCamera> camera;

  Scene() {
    LibraryStartup();
    if (!platform::OpenGraphics(64, 64, 0, 0, 10)) {
      std::fprintf(stderr, "No display\n");
      std::exit(1);
    }
    world = New<TWorld>();
    // Distance culling reaches past the view, so the frustum alone decides.
    world->SetCullRange(5000, 5000, 5000);
    world->renderelements = TWorld::kRenderEverything;
    render::OcclusionCulling(0);
    std::mt19937 random(12345);
    std::uniform_real_distribution<float> coordinate(-1020, 1020), side(0.5f, 4);
    things.reserve(kEntities);
    for (int i = 0; i < kEntities; ++i) {
      Ref<Thing> t = New<Thing>();
      const float h = side(random) / 2;
      t->localaabb.x0 = t->localaabb.y0 = t->localaabb.z0 = -h;
      t->localaabb.x1 = t->localaabb.y1 = t->localaabb.z1 = h;
      t->localaabb.Update();
      t->haslocalaabb = 1;
      t->SetPosition(TVec3{coordinate(random), coordinate(random), coordinate(random)}, 1);
      things.push_back(t);
    }
    world->UpdateOctree();
    camera = CreateCamera(nullptr);
    camera->SetViewRange(0.1f, 500);
    camera->SetPositionf(0, 0, -200, 1);
    camera->CopyCullRanges();
    camera->UpdateViewport();
    camera->UpdateFrustum();
  }
};

Scene& TheScene() {
  static auto* s = new Scene;
  return *s;
}

void CameraOctreeWalk(benchmark::State& state) {
  Scene& s = TheScene();
  for (auto _ : state) {
    RenderView::AdvanceRenderPass();
    s.camera->DetermineVisibleObjects(0);
  }
}
BENCHMARK(CameraOctreeWalk)->Unit(benchmark::kMicrosecond);

void CameraTestsEveryEntity(benchmark::State& state) {
  Scene& s = TheScene();
  int seen = 0;
  for (auto _ : state) {
    RenderView::AdvanceRenderPass();
    s.camera->ClearDrawQueues();
    seen = 0;
    for (const auto& t : s.things) {
      if (t->Hidden() || t->Culled(*s.camera)) continue;
      TCamera::PreDrawQueue(*t, *s.camera, nullptr);
      ++seen;
    }
    benchmark::DoNotOptimize(seen);
  }
  state.counters["visible"] = seen;
  state.counters["visible %"] = 100.0 * seen / kEntities;
}
BENCHMARK(CameraTestsEveryEntity)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::RunWithRatio(
      argc, argv,
      bench::RatioReporter("CameraTestsEveryEntity", "CameraOctreeWalk", "every entity / camera octree walk ratio"));
}
