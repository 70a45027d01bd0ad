// Drawing many copies of one mesh: every copy adds one instance to each of
// the shared surfaces' batches, and each surface is queued on the view once.
// The cost per copy should stay a few matrix copies, whatever the number of
// copies (the batches grow by doubling and keep their capacity). The peer
// is just that: the same matrices and colours copied into three arrays that
// keep their capacity. After the runs the ratios are printed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "bench/ratio_reporter.h"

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
class QueueingView : public test_support::OpenView, public DrawQueues {
 public:
  void QueueSurface(TEntity& e, TSurface& s, const float* skinning) override {
    DrawQueues::QueueSurface(*this, e, s, skinning);
  }
};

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

// The peer: each copy's matrix, its colour in the fourth column, into each
// of three instance arrays.
void BM_CopyMatrices(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)));
  std::vector<float> batches[3];
  for (auto _ : state) {
    for (auto& e : scene.copies) {
      const float* m = e->mat.Pointer();
      for (auto& b : batches) {
        const std::size_t at = b.size();
        b.insert(b.end(), m, m + 16);
        b[at + 3] = e->color.x, b[at + 7] = e->color.y, b[at + 11] = e->color.z, b[at + 15] = e->color.w;
      }
    }
    for (auto& b : batches) {
      benchmark::DoNotOptimize(b.data());
      b.clear();
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long long>(scene.copies.size()));
}
BENCHMARK(BM_CopyMatrices)->Arg(100)->Arg(10000);

}  // namespace

int main(int argc, char** argv) {
  return bench::RunWithRatio(argc, argv,
                             bench::RatioReporter({{"BM_DrawCopies/100", "BM_CopyMatrices/100", "draw / copy, 100 copies"},
                                                   {"BM_DrawCopies/10000", "BM_CopyMatrices/10000",
                                                    "draw / copy, 10,000 copies"}}));
}
