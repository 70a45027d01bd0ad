// Drawing many copies of one mesh: every copy adds one instance to each of
// the shared surfaces' batches, and each surface is queued on the view once.
// The cost per copy should stay a few matrix copies, whatever the number of
// copies (the batches grow by doubling and keep their capacity).
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/mesh/mesh.h"
#include "engine/render/draw_queues.h"
#include "engine/scene/pivot.h"
#include "engine/scene/render_view.h"
#include "engine/scene/world.h"
#include "engine/startup.h"
#include "engine/surface/surface.h"
#include "tests/support/open_view.h"

namespace {

using namespace engine;

// A view that culls nothing and keeps draw queues.
class QueueingView : public test_support::OpenView, public DrawQueues {};

struct Scene {
  Ref<TWorld> world;
  Ref<QueueingView> view;
  std::vector<Ref<TEntity>> copies;

  explicit Scene(int count) {
    LibraryStartup();
    world = New<TWorld>();
    Ref<TMesh> master = New<TMesh>();
    for (int s = 0; s < 3; ++s) {
      TSurface& surface = *master->AddSurface(nullptr);
      const float p[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
      for (const auto& v : p) surface.AddVertex(v, nullptr, nullptr, nullptr);
      surface.AddTriangle(0, 1, 2);
    }
    for (int i = 0; i < count; ++i) {
      copies.push_back(master->Copy(0));
      copies.back()->SetPositionf(static_cast<float>(i % 100), 0, static_cast<float>(i / 100), 0);
    }
    copies.push_back(master);
    view = New<QueueingView>();
  }
};

void BM_DrawCopies(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    for (auto& e : scene.copies) e->Draw(*scene.view, 0);
    scene.view->ClearBatches();
    scene.view->ClearDrawQueues();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long long>(scene.copies.size()));
}
BENCHMARK(BM_DrawCopies)->Arg(100)->Arg(10000);

}  // namespace
