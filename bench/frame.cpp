// One frame of the framework at 1024 x 768 with 1,000 copies of a cube in
// view (one surface, so one batch drawn in instanced passes), beside the
// same frame with the cubes hidden: what is left is the frame's full-target
// passes (background, light pass, post filter, copies), the floor that the
// software rasteriser sets. After the runs the ratio of the two is printed.
// Run under Xvfb with a screen of at least 1024 x 768.
#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/ratio_reporter.h"
#include "engine/core/abstract_path.h"
#include "engine/mesh/mesh.h"
#include "engine/mesh/primitives.h"
#include "engine/platform/graphics.h"
#include "engine/render/buffer.h"
#include "engine/render/camera.h"
#include "engine/render/framework.h"
#include "engine/render/renderer.h"
#include "engine/startup.h"

namespace {

using namespace engine;

constexpr int kCubes = 1000;
constexpr int kColumns = 40;

struct Scene {
  Ref<TFramework> fw;
  std::vector<Ref<TEntity>> cubes;

  Scene() {
    setenv("ALSOFT_DRIVERS", "null", 1);
    LibraryStartup();
    if (!platform::OpenGraphics(1024, 768, 0, 0, 10)) {
      std::fprintf(stderr, "No display of 1024 x 768\n");
      std::exit(1);
    }
    paths::RegisterAbstractPath(ENGINE_DATA_DIR);
    fw = TFramework::Create();
    if (!fw) {
      std::fprintf(stderr, "The physics or audio library is missing\n");
      std::exit(1);
    }
    fw->SetStats(0);
    SetBuffer(BackBuffer());
    // A wall of cubes 40 units ahead, 40 wide and 25 high, inside the view.
    Ref<TEntity> master = CreateCube(nullptr);
    for (int i = 0; i < kCubes; ++i) {
      Ref<TEntity> cube = i == 0 ? master : master->Copy(0);
      const float x = static_cast<float>(i % kColumns) * 1.5f - 29.25f;
      const float y = static_cast<float>(i / kColumns) * 1.5f - 18;
      cube->SetPositionf(x, y, 40, 1);
      const float color[4] = {0.3f + 0.7f * float(i % 7) / 6, 0.5f, 1 - 0.7f * float(i % 5) / 4, 1};
      cube->SetColor(color, 0);
      cubes.push_back(cube);
    }
  }

  void Show(bool on) {
    for (const Ref<TEntity>& c : cubes) on ? c->Show() : c->Hide();
  }
  void Frame() {
    fw->Render();
    glFinish();
  }
};

Scene& TheScene() {
  static auto* s = new Scene;
  return *s;
}

void InstancedCubes(benchmark::State& state) {
  Scene& s = TheScene();
  s.Show(true);
  s.Frame();  // the targets are made outside the timing
  for (auto _ : state) s.Frame();
  state.counters["cubes"] = kCubes;
}
BENCHMARK(InstancedCubes)->Unit(benchmark::kMillisecond);

void FullTargetPassesAlone(benchmark::State& state) {
  Scene& s = TheScene();
  s.Show(false);
  s.Frame();
  for (auto _ : state) s.Frame();
  s.Show(true);
}
BENCHMARK(FullTargetPassesAlone)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::RunWithRatio(argc, argv,
                             bench::RatioReporter("InstancedCubes", "FullTargetPassesAlone",
                                                  "frame of 1,000 instanced cubes / its full-target passes alone"));
}
