// A camera's visibility pass over the scene octree against testing every
// entity's box with the same camera: 100,000 small entities spread evenly
// over a world of the default size, and a camera whose view (90 degrees, 500
// units deep) holds about 1 percent of them. Both ways hand each visible
// entity to the camera's queue visitor. After the runs the ratio of the two
// times is printed.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/ratio_reporter.h"
#include "bench/scattered_scene.h"
#include "engine/core/abstract_path.h"
#include "engine/platform/graphics.h"
#include "engine/render/camera.h"
#include "engine/render/render_startup.h"
#include "engine/scene/pivot.h"
#include "engine/scene/world.h"
#include "engine/startup.h"

namespace {

using namespace engine;

using bench_scene::kEntities;
using bench_scene::Thing;

struct Scene {
  Ref<TWorld> world;
  std::vector<Ref<Thing>> things;
  Ref<TCamera> camera;

  Scene() {
    LibraryStartup();
    // The renderer's start-up loads its shaders from the data folder.
    paths::RegisterAbstractPath(ENGINE_DATA_DIR);
    if (!platform::OpenGraphics(64, 64, 0, 0, 10)) {
      std::fprintf(stderr, "No display\n");
      std::exit(1);
    }
    world = New<TWorld>();
    // Distance culling reaches past the view, so the frustum alone decides.
    world->SetCullRange(5000, 5000, 5000);
    world->renderelements = TWorld::kRenderEverything;
    render::OcclusionCulling(0);
    things = bench_scene::Scatter(*world);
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
