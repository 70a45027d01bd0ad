// Loading a scene whose terrain has one vegetation layer with collision
// ("vegetationcollisiontype0=1"), every instance at one spot: 10,000, 30,000
// and 100,000 instances. The peer loads the same scene without collision;
// CollisionAlone times only the building of the layer's collision on the
// scene loaded without it. After the runs the time against the count is
// printed: each time over the one for 10,000 (3 and 10 for linear growth,
// about 3.4 and 12.5 for n log n, 9 and 100 for quadratic; the whole load
// grows less, as part of it does not depend on the count).
//
// Run it under Xvfb, for example
//   xvfb-run -a build/bin/bench_vegetation_load --benchmark_repetitions=3
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "engine/core/abstract_path.h"
#include "engine/core/object.h"
#include "engine/platform/graphics.h"
#include "engine/scene/pivot.h"
#include "engine/scene/world.h"
#include "engine/scene/world_commands.h"
#include "engine/scenefile/scene_commands.h"
#include "engine/terrain/terrain.h"
#include "engine/terrain/vegetation_commands.h"
#include "engine/startup.h"
#include "tools/gmf/gmf_writer.h"
#include "tools/zne/zne_writer.h"

namespace {

using namespace engine;

// A 1-unit box standing on the origin, one level.
gmf::Node BoxModel() {
  gmf::Node file = gmf::File();
  gmf::Node& mesh = file.Add(gmf::Mesh(gmf::Identity()));
  gmf::Node& surface = mesh.Add(gmf::Surface());
  std::vector<float> p;
  for (int c = 0; c < 8; ++c) {
    p.push_back(c & 1 ? 0.5f : -0.5f);
    p.push_back(c & 2 ? 1.0f : 0.0f);
    p.push_back(c & 4 ? 0.5f : -0.5f);
  }
  surface.Add(gmf::Positions(p));
  surface.Add(gmf::Indices16({0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                              2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5}));
  return file;
}

class Folder {
 public:
  Folder() {
    setenv("ALSOFT_DRIVERS", "null", 1);
    LibraryStartup();
    if (!platform::OpenGraphics(64, 48, 0, 0, 10)) {
      std::fprintf(stderr, "No display\n");
      std::exit(1);
    }
    paths::RegisterAbstractPath(ENGINE_DATA_DIR);
    std::string pattern = (std::filesystem::temp_directory_path() / "vegetation-load-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::exit(1);
    dir_ = pattern;
    gmf::WriteFile(dir_ + "/crate.gmf", BoxModel());
  }
  ~Folder() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  // The scene "<count>_<type>.zne", written once.
  std::string Scene(int count, int collisionType) {
    const std::string name = std::to_string(count) + "_" + std::to_string(collisionType);
    const std::string path = dir_ + "/" + name + ".zne";
    if (std::filesystem::exists(path)) return path;
    zne::Scene scene;
    scene.Add(zne::Terrain(64)
                  .Key("vegetationmodel0", "crate.gmf")
                  .Key("vegetationcollisiontype0", std::to_string(collisionType)));
    zne::WriteFile(path, scene);
    zne::WriteBytes(dir_ + "/" + name + "_height.raw", zne::HeightFile(std::vector<std::uint16_t>(64 * 64)));
    const std::vector<zne::Matrix> instances(static_cast<std::size_t>(count), zne::Translation(3, 0, 5));
    zne::WriteBytes(dir_ + "/" + name + "_vegetation0.dat", zne::VegetationFile(instances));
    paths::RegisterAbstractPath(dir_);
    return path;
  }

 private:
  std::string dir_;
};

Folder& TheFolder() {
  static auto* f = new Folder;
  return *f;
}

// A new current world for one run, freed with all it holds at the end.
struct RunWorld {
  Ref<TWorld> world = scene::CreateWorld();
  ~RunWorld() {
    if (world) world->Free();
    TWorld::SetCurrent(nullptr);
    Collector::Collect();
  }
  // The world's one terrain when it has `count` instances in layer 0.
  Ref<TTerrain> Terrain(int count) const {
    const std::vector<Ref<TTerrain>> t = world->terrains->Items<TTerrain>();
    return t.size() == 1 && CountVegetationInstances(*t[0], 0) == count ? t[0] : nullptr;
  }
};

void Load(benchmark::State& state, int collisionType) {
  const int count = static_cast<int>(state.range(0));
  const std::string path = TheFolder().Scene(count, collisionType);
  for (auto _ : state) {
    state.PauseTiming();
    {
      RunWorld run;
      if (!run.world) {
        state.SkipWithError("The physics or audio library is missing");
        break;
      }
      state.ResumeTiming();
      Ref<TPivot> root = LoadScene(path);
      state.PauseTiming();
      if (!root || !run.Terrain(count)) state.SkipWithError("The scene's instances did not load");
    }
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * count);
}

void Colliding(benchmark::State& state) { Load(state, 1); }
void WithoutCollision(benchmark::State& state) { Load(state, 0); }

// The collision part alone: the scene loaded without collision, then the
// layer's collision type set, which builds every leaf's proxies.
void CollisionAlone(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::string path = TheFolder().Scene(count, 0);
  for (auto _ : state) {
    state.PauseTiming();
    {
      RunWorld run;
      Ref<TPivot> root = run.world ? LoadScene(path) : nullptr;
      Ref<TTerrain> terrain = root ? run.Terrain(count) : nullptr;
      if (!terrain) {
        state.SkipWithError("The scene did not load");
        break;
      }
      state.ResumeTiming();
      SetVegetationCollisionType(*terrain, 0, 1);
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK(Colliding)->Arg(10000)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(WithoutCollision)->Arg(10000)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(CollisionAlone)->Arg(10000)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  const auto name = [](const char* kind, const char* count) {
    return std::string(kind) + "/" + count + "/iterations:1";
  };
  return bench::RunWithRatio(
      argc, argv,
      bench::RatioReporter({{name("Colliding", "30000"), name("Colliding", "10000"), "load, 30,000 / 10,000"},
                            {name("Colliding", "100000"), name("Colliding", "10000"), "load, 100,000 / 10,000"},
                            {name("CollisionAlone", "30000"), name("CollisionAlone", "10000"),
                             "collision alone, 30,000 / 10,000"},
                            {name("CollisionAlone", "100000"), name("CollisionAlone", "10000"),
                             "collision alone, 100,000 / 10,000"},
                            {name("Colliding", "100000"), name("WithoutCollision", "100000"),
                             "load at 100,000: colliding / without collision"}}));
}
