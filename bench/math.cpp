// Throughput of the math hot paths beside the same operations in GLM, so the
// cost of the engine's conventions (row vectors, double arithmetic rounded to
// float) is known: 4×4 product, point transform, quaternion to matrix and
// box against view volume. Each engine benchmark whose kernels have wider
// forms runs with each: kernels:0 the baseline (SSE2) ones, kernels:1 AVX2,
// kernels:2 AVX-512 (skipped on a processor without them). The "Batch" forms
// do the same work through the array functions, which run the whole loop
// inside one kernel.
#include <benchmark/benchmark.h>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <random>
#include <string>
#include <vector>

#include "engine/core/aabb.h"
#include "engine/core/mat4.h"
#include "engine/core/simd.h"
#include "engine/core/solid.h"
#include "ratio_reporter.h"

using namespace engine;

namespace {

// Number of matrices, points, quaternions or boxes each benchmark works through per iteration;
// SetItemsProcessed multiplies the iteration count by it, so the items-per-second figures of
// engine and GLM runs compare directly.
constexpr int kCount = 1024;

// Chooses the kernels for one benchmark run (range(0): 0 baseline, 1 AVX2,
// 2 AVX-512) and gives the processor's choice back afterwards.
class KernelChoice {
 public:
  // AllowKernels reports which kernels it actually granted; when that differs from the request
  // (say 2 asked on a processor without AVX-512), the run is marked skipped rather than timed on
  // narrower kernels under the wrong name.
  explicit KernelChoice(benchmark::State& state) {
    const auto want = static_cast<simd::Kernels>(state.range(0));
    if (simd::AllowKernels(want) != want) state.SkipWithError("the processor lacks these instructions");
  }
  // Widening back to AVX-512 on every exit means a benchmark without a KernelChoice, such as
  // PointTransform or the GLM peers, never inherits the narrower setting of the run before it.
  ~KernelChoice() { simd::AllowKernels(simd::Kernels::kAvx512); }
};

// Registers runs named "Name/kernels:0" and "Name/kernels:1"; main builds the same names, so its
// widest argument must match which of these two helpers a benchmark applies.
void UpToAvx2(benchmark::internal::Benchmark* b) { b->ArgName("kernels")->Arg(0)->Arg(1); }
void UpToAvx512(benchmark::internal::Benchmark* b) { b->ArgName("kernels")->Arg(0)->Arg(1)->Arg(2); }

// One generator with a fixed seed makes each program run draw the same numbers, but every call
// advances it, so a benchmark's data depends on how much earlier benchmarks drew, and a and b in
// one benchmark differ.
std::mt19937& Rng() {
  static std::mt19937 rng(1234);
  return rng;
}
// A fresh distribution per call, giving a float in [lo, hi).
float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(Rng()); }

TQuat RandomQuat() {
  // The first angle stays within -89..89, the others span -180..180.
  TVec3 e{Uniform(-89, 89), Uniform(-180, 180), Uniform(-180, 180)};
  return e.ToQuat();
}

// Each matrix is affine: translation within ±10 and a scale of 0.5 to 2 per axis, which
// AffineProduct relies on.
std::vector<TMat4> RandomMatrices() {
  std::vector<TMat4> m;
  for (int i = 0; i < kCount; ++i)
    m.push_back(TMat4::FromTransRotScale({Uniform(-10, 10), Uniform(-10, 10), Uniform(-10, 10)}, RandomQuat(),
                                         {Uniform(0.5f, 2), Uniform(0.5f, 2), Uniform(0.5f, 2)}));
  return m;
}

// The same matrices as GLM sees them: our memory order is its column-major.
std::vector<glm::mat4> ToGlm(const std::vector<TMat4>& m) {
  std::vector<glm::mat4> g;
  // make_mat4 reads the 16 floats in column-major order, so the GLM matrices hold the same values
  // as the engine's.
  for (const TMat4& x : m) g.push_back(glm::make_mat4(x.ToArray().data()));
  return g;
}

void MatrixProduct(benchmark::State& state) {
  const KernelChoice kernels(state);
  const std::vector<TMat4> a = RandomMatrices(), b = RandomMatrices();
  std::vector<TMat4> out(kCount);
  for (auto _ : state) {
    for (int i = 0; i < kCount; ++i) out[i] = a[i].Times(b[i]);
    // DoNotOptimize with ClobberMemory keeps the compiler from dropping the stores to out, whose
    // values are never read.
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(MatrixProduct)->Apply(UpToAvx2);

void MatrixProductBatch(benchmark::State& state) {
  const KernelChoice kernels(state);
  const std::vector<TMat4> a = RandomMatrices(), b = RandomMatrices();
  std::vector<TMat4> out(kCount);
  for (auto _ : state) {
    // The whole loop of kCount products runs inside one array call, which is why this form is
    // registered up to AVX-512 while the per-element form stops at AVX2.
    TMat4::TimesEach(a, b, out);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(MatrixProductBatch)->Apply(UpToAvx512);

void MatrixProductGlm(benchmark::State& state) {
  const std::vector<glm::mat4> a = ToGlm(RandomMatrices()), b = ToGlm(RandomMatrices());
  std::vector<glm::mat4> out(kCount);
  for (auto _ : state) {
    for (int i = 0; i < kCount; ++i) out[i] = a[i] * b[i];  // a.Times(b) in GLM's terms
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(MatrixProductGlm);

// GLM has no affine product: MatrixProductGlm is its peer.
void AffineProduct(benchmark::State& state) {
  const KernelChoice kernels(state);
  const std::vector<TMat4> a = RandomMatrices(), b = RandomMatrices();
  std::vector<TMat4> out(kCount);
  for (auto _ : state) {
    // Writes through an output reference instead of returning a matrix; valid here only because
    // both inputs have the affine shape RandomMatrices builds.
    for (int i = 0; i < kCount; ++i) Mat4MulAffine(a[i], b[i], out[i]);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(AffineProduct)->Apply(UpToAvx512);

std::vector<TVec3> RandomPoints() {
  std::vector<TVec3> p;
  // Points inside a cube of side 200 centred on the origin.
  for (int i = 0; i < kCount; ++i) p.push_back({Uniform(-100, 100), Uniform(-100, 100), Uniform(-100, 100)});
  return p;
}

void PointTransform(benchmark::State& state) {
  // No KernelChoice, so this per-point loop runs with whatever kernels the processor allows; main
  // compares it once, without a kernels suffix.
  const TMat4 m = RandomMatrices()[0];
  const std::vector<TVec3> p = RandomPoints();
  std::vector<TVec3> out(kCount);
  for (auto _ : state) {
    for (int i = 0; i < kCount; ++i) out[i] = m.TimesPoint(p[i]);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(PointTransform);

void PointTransformBatch(benchmark::State& state) {
  const KernelChoice kernels(state);
  const TMat4 m = RandomMatrices()[0];
  const std::vector<TVec3> p = RandomPoints();
  std::vector<TVec3> out(kCount);
  for (auto _ : state) {
    m.TimesPoints(p, out);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(PointTransformBatch)->Apply(UpToAvx512);

void PointTransformGlm(benchmark::State& state) {
  const glm::mat4 m = ToGlm(RandomMatrices())[0];
  std::vector<glm::vec3> p;
  for (const TVec3& v : RandomPoints()) p.emplace_back(v.x, v.y, v.z);
  std::vector<glm::vec3> out(kCount);
  for (auto _ : state) {
    // w = 1 lets the translation apply; dropping w without dividing is enough because the matrix
    // is affine.
    for (int i = 0; i < kCount; ++i) out[i] = glm::vec3(m * glm::vec4(p[i], 1.0f));
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(PointTransformGlm);

void QuatToMatrix(benchmark::State& state) {
  const KernelChoice kernels(state);
  std::vector<TQuat> q;
  for (int i = 0; i < kCount; ++i) q.push_back(RandomQuat());
  std::vector<TMat4> out(kCount);
  for (auto _ : state) {
    for (int i = 0; i < kCount; ++i) out[i] = TMat4::FromRotation(q[i]);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(QuatToMatrix)->Apply(UpToAvx2);

void QuatToMatrixBatch(benchmark::State& state) {
  const KernelChoice kernels(state);
  std::vector<TQuat> q;
  for (int i = 0; i < kCount; ++i) q.push_back(RandomQuat());
  std::vector<TMat4> out(kCount);
  for (auto _ : state) {
    TMat4::FromRotations(q, out);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(QuatToMatrixBatch)->Apply(UpToAvx2);

void QuatToMatrixGlm(benchmark::State& state) {
  std::vector<glm::quat> q;
  for (int i = 0; i < kCount; ++i) {
    const TQuat t = RandomQuat();
    // GLM's quaternion constructor takes w first, then x, y, z.
    q.emplace_back(t.w, t.x, t.y, t.z);
  }
  std::vector<glm::mat4> out(kCount);
  for (auto _ : state) {
    for (int i = 0; i < kCount; ++i) out[i] = glm::mat4_cast(q[i]);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(QuatToMatrixGlm);

// A view volume looking along +z: 90° wide, from 1 to 100.
Ref<TSolid> Frustum() {
  Ref<TSolid> s = New<TSolid>();
  // Four corners at z = 1 (indices 0 to 3), then four at z = 100 (4 to 7); each square's
  // half-width equals its depth, giving the 90 degree width.
  for (float z : {1.0f, 100.0f}) {
    s->AddVertex(-z, -z, z);
    s->AddVertex(z, -z, z);
    s->AddVertex(z, z, z);
    s->AddVertex(-z, z, z);
  }
  // Near face, far face, then four sides each joining near edge i to far edge i + 4.
  s->AddFace({0, 1, 2, 3});
  s->AddFace({4, 5, 6, 7});
  s->AddFace({0, 1, 5, 4});
  s->AddFace({1, 2, 6, 5});
  s->AddFace({2, 3, 7, 6});
  s->AddFace({3, 0, 4, 7});
  s->Update();
  return s;
}

// Boxes scattered around the volume: inside, outside and across its sides.
std::vector<TAABB> RandomBoxes() {
  std::vector<TAABB> boxes;
  for (int i = 0; i < kCount; ++i) {
    TAABB b;
    // x and y span ±150 and z spans -20 to 150 around a volume reaching ±100 and z 1 to 100, so
    // boxes land inside, outside and across its sides.
    b.x0 = Uniform(-150, 150), b.y0 = Uniform(-150, 150), b.z0 = Uniform(-20, 150);
    b.x1 = b.x0 + Uniform(1, 10), b.y1 = b.y0 + Uniform(1, 10), b.z1 = b.z0 + Uniform(1, 10);
    b.Update();
    boxes.push_back(b);
  }
  return boxes;
}

void BoxFrustumSolid(benchmark::State& state) {
  const Ref<TSolid> f = Frustum();
  const std::vector<TAABB> boxes = RandomBoxes();
  for (auto _ : state) {
    int hits = 0;
    for (const TAABB& b : boxes) hits += f->IntersectsAABB(b);
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BoxFrustumSolid);

void BoxFrustumSolidBatch(benchmark::State& state) {
  const Ref<TSolid> f = Frustum();
  const std::vector<TAABB> boxes = RandomBoxes();
  std::vector<int> hit(kCount);
  for (auto _ : state) {
    // Fills hit with one int per box, in box order.
    f->IntersectsAABBs(boxes, hit);
    benchmark::DoNotOptimize(hit.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BoxFrustumSolidBatch);

// The usual GLM form of the six-plane test: the corner farthest behind each
// plane decides.
void BoxFrustumPlanesGlm(benchmark::State& state) {
  const Ref<TSolid> f = Frustum();
  std::vector<glm::vec4> planes;
  // Each face becomes a plane (normal, d); the test treats n·v + d > 0 as outside.
  for (const TFace& face : f->face) planes.emplace_back(face.nx, face.ny, face.nz, face.d);
  std::vector<glm::vec3> lo, hi;
  for (const TAABB& b : RandomBoxes()) {
    lo.emplace_back(b.x0, b.y0, b.z0);
    hi.emplace_back(b.x1, b.y1, b.z1);
  }
  for (auto _ : state) {
    int hits = 0;
    for (int i = 0; i < kCount; ++i) {
      int in = 1;
      for (const glm::vec4& p : planes) {
        const glm::vec3 n(p);
        // Where a normal component is positive the low corner is taken, else the high one, giving
        // the corner with the smallest n·v; e.g. for the near plane n = (0, 0, -1), d = 1 it takes
        // z1, and a box with z1 = -15 gives 15 + 1 > 0, so it is outside.
        const glm::vec3 v = glm::mix(hi[i], lo[i], glm::greaterThan(n, glm::vec3(0)));
        if (glm::dot(n, v) + p.w > 0) {
          in = 0;
          break;
        }
      }
      hits += in;
    }
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BoxFrustumPlanesGlm);

}  // namespace

int main(int argc, char** argv) {
  std::vector<bench::Ratio> ratios;
  // Each ratio is engine time over GLM time, labelled with both benchmark names.
  auto ratio = [&ratios](const std::string& engine, const std::string& glm) {
    ratios.push_back({engine, glm, engine + " / " + glm + " time ratio (aim: at most 1)"});
  };
  // Adds one ratio per kernel level 0 to widest; widest 1 matches UpToAvx2 and 2 matches
  // UpToAvx512, and a mismatch would name a run that was never registered.
  auto against = [&ratio](const std::string& engine, const std::string& glm, int widest) {
    for (int k = 0; k <= widest; ++k) ratio(engine + "/kernels:" + std::to_string(k), glm);
  };
  against("MatrixProduct", "MatrixProductGlm", 1);
  against("MatrixProductBatch", "MatrixProductGlm", 2);
  against("AffineProduct", "MatrixProductGlm", 2);
  ratio("PointTransform", "PointTransformGlm");
  against("PointTransformBatch", "PointTransformGlm", 2);
  against("QuatToMatrix", "QuatToMatrixGlm", 1);
  against("QuatToMatrixBatch", "QuatToMatrixGlm", 1);
  // The box tests have no kernel arguments, so the plain names are used.
  ratio("BoxFrustumSolid", "BoxFrustumPlanesGlm");
  ratio("BoxFrustumSolidBatch", "BoxFrustumPlanesGlm");
  return bench::RunWithRatio(argc, argv, bench::RatioReporter(std::move(ratios)));
}
