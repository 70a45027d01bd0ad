// The vector forms of the math kernels against plain scalar forms of the same
// formulas, bit for bit, on random inputs: with the baseline (SSE2) kernels,
// and with the AVX2 and the AVX-512 ones when the processor has them.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "engine/core/aabb.h"
#include "engine/core/mat4.h"
#include "engine/core/simd.h"
#include "engine/core/solid.h"

using namespace engine;

namespace {

// Narrows a double result to float in one rounding. The kernels must produce exactly these bits.
float F(double v) { return static_cast<float>(v); }

// ---- Scalar references: the formulas as plain double arithmetic ----

// Row r of the result = row r of b times a.
void RefProduct(const float* a, const float* b, float* r) {
  // Row-major: r[row][c] = sum over k of b[row][k] * a[k][c], summed in double.
  for (int row = 0; row < 4; ++row) {
    const double b0 = b[row * 4], b1 = b[row * 4 + 1], b2 = b[row * 4 + 2], b3 = b[row * 4 + 3];
    for (int c = 0; c < 4; ++c) r[row * 4 + c] = F(b0 * a[c] + b1 * a[4 + c] + b2 * a[8 + c] + b3 * a[12 + c]);
  }
}

// Row-vector point times the matrix's 3×3 part. With translate, row 3 (m[12..14]) is added;
// without it, the point is treated as a direction.
void RefPoint(const float* m, const float* p, float* r, bool translate) {
  const double x = p[0], y = p[1], z = p[2];
  for (int c = 0; c < 3; ++c) {
    const double s = x * m[c] + y * m[4 + c] + z * m[8 + c];
    r[c] = F(translate ? s + m[12 + c] : s);
  }
}

// Works on a copy of out, so r[3], r[7] and r[11] keep whatever out held. Every other entry is
// rewritten: rows 0 to 2 without translation, row 3 plus a's row 3, and 1 in the corner.
void RefAffine(const float* a, const float* b, float* out) {
  float r[16];
  std::memcpy(r, out, sizeof r);
  for (int row = 0; row < 4; ++row) {
    const double x = b[row * 4], y = b[row * 4 + 1], z = b[row * 4 + 2];
    for (int c = 0; c < 3; ++c) {
      const double s = x * a[c] + y * a[4 + c] + z * a[8 + c];
      r[row * 4 + c] = F(row == 3 ? s + a[12 + c] : s);
    }
  }
  r[15] = 1;
  std::memcpy(out, r, sizeof r);
}

// The 3×3 part of the rotation of the quaternion q (x, y, z, w).
void RefRotation(const float* q, float* m) {
  // Only the nine 3×3 entries are written. The callers decide what the other seven hold: zeros
  // with a final 1, or the background.
  const double x = q[0], y = q[1], z = q[2], w = q[3];
  m[0] = F(1 - 2 * (y * y + z * z)), m[1] = F(2 * (x * y - z * w)), m[2] = F(2 * (x * z + y * w));
  m[4] = F(2 * (x * y + z * w)), m[5] = F(1 - 2 * (x * x + z * z)), m[6] = F(2 * (y * z - x * w));
  m[8] = F(2 * (x * z - y * w)), m[9] = F(2 * (y * z + x * w)), m[10] = F(1 - 2 * (x * x + y * y));
}

// The box of the eight corners carried from src into dst space.
TAABB RefTForm(const TAABB& box, const TMat4* src, const TMat4* dst) {
  TAABB out;
  for (int c = 0; c < 8; ++c) {
    // Bits 0, 1 and 2 of c choose the maximum on x, y and z, so c = 5 is (x1, y0, z1).
    const TVec3 corner{c & 1 ? box.x1 : box.x0, c & 2 ? box.y1 : box.y0, c & 4 ? box.z1 : box.z0};
    const TVec3 p = TFormPointMat(corner, src, dst);
    if (c == 0) {
      out.x0 = out.x1 = p.x;
      out.y0 = out.y1 = p.y;
      out.z0 = out.z1 = p.z;
    } else {
      // fmin and fmax return the number when only one side is NaN.
      out.x0 = std::fmin(out.x0, p.x), out.x1 = std::fmax(out.x1, p.x);
      out.y0 = std::fmin(out.y0, p.y), out.y1 = std::fmax(out.y1, p.y);
      out.z0 = std::fmin(out.z0, p.z), out.z1 = std::fmax(out.z1, p.z);
    }
  }
  out.Update();
  return out;
}

// ---- Random inputs ----

// Floats of every kind the kernels may meet: small and large magnitudes,
// zeros of both signs, subnormals, and now and then an infinity.
class Inputs {
 public:
  // A fixed seed, so every run and every case sees the same sequence.
  explicit Inputs(unsigned seed) : rng_(seed) {}

  float Next() {
    // Cases 0 to 3 each come up one time in ten; the other six in ten fall to the default range.
    switch (Pick(10)) {
      case 0: return std::uniform_real_distribution<float>(-1, 1)(rng_);
      case 1: return std::uniform_real_distribution<float>(-1000, 1000)(rng_);
      case 2: {  // any sign, any exponent from 2^-40 to 2^40
        // A random sign bit, a biased exponent from 87 to 167 (that is, -40 to +40 after the bias
        // of 127) and a random mantissa.
        const std::uint32_t bits = (Pick(2) << 31) | ((87 + Pick(81)) << 23) | (rng_() & 0x7FFFFF);
        return std::bit_cast<float>(bits);
      }
      case 3: {
        // Only positive infinity appears. 1e-40 is below the normal float range, and 3e38 is close
        // to the largest float.
        const float special[] = {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, 2.0f, 1e-40f, -1e-40f, 3e38f, -3e38f,
                                 std::numeric_limits<float>::infinity()};
        return special[Pick(sizeof special / sizeof *special)];
      }
      default: return std::uniform_real_distribution<float>(-10, 10)(rng_);
    }
  }
  void Fill(std::span<float> v) {
    for (float& f : v) f = Next();
  }

 private:
  std::uint32_t Pick(std::uint32_t n) { return rng_() % n; }
  std::mt19937 rng_;
};

// Same bits, or both NaN (the payload of a NaN is not part of the contract).
bool Same(float a, float b) {
  // Comparing bits tells +0 from -0, so a kernel that flips the sign of a zero fails.
  return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b) || (std::isnan(a) && std::isnan(b));
}

// ---- The table ----

using Kernel = std::function<void(std::span<const float> in, std::span<float> out)>;

// Each entry draws its inputs, runs both forms on identical copies of one output buffer, and
// compares the first outputs floats.
struct Case {
  const char* name;
  int inputs;   // random floats given
  int outputs;  // floats compared; out starts with the same random floats for both forms
  Kernel reference, engine;
};

// Reads 16 floats starting at offset at, which must leave 16 floats in the span.
TMat4 MatAt(std::span<const float> in, int at) {
  TMat4::Array a;
  std::memcpy(a.data(), in.data() + at, sizeof a);
  return TMat4::FromArray(a);
}
TVec3 VecAt(std::span<const float> in, int at) { return {in[at], in[at + 1], in[at + 2]}; }
TQuat QuatAt(std::span<const float> in, int at) { return {in[at], in[at + 1], in[at + 2], in[at + 3]}; }
// Writes 16 floats for a matrix and 3 for a vector, starting at offset at.
void Put(const TMat4& m, std::span<float> out, int at = 0) { std::memcpy(out.data() + at, m.Pointer(), 64); }
void Put(const TVec3& v, std::span<float> out, int at = 0) { std::memcpy(out.data() + at, v.Pointer(), 12); }
// Fills the six floats laid out from x0 in the struct; the remaining fields keep their defaults.
TAABB BoxAt(std::span<const float> in, int at) {
  TAABB b;
  std::memcpy(&b.x0, in.data() + at, 6 * sizeof(float));
  return b;
}
// The radius of a box of NaN size comes from the bits of that NaN, whose sign
// no compiler promises: it counts as NaN.
void Put(TAABB b, std::span<float> out) {
  if (std::isnan(b.w) || std::isnan(b.h) || std::isnan(b.d)) b.radius = std::numeric_limits<float>::quiet_NaN();
  // Copies the whole box, so out must hold sizeof(TAABB) bytes; the box cases compare 13 floats.
  std::memcpy(out.data(), &b.x0, sizeof b);
}

constexpr int kBatch = 7;    // an odd count, so no kernel can assume pairs
constexpr int kPoints = 19;  // two runs of eight and three more

// Each Case lists a name, the input and output counts, the reference and the engine form.
// A.Times(B) is checked against RefProduct(A, B), which takes each row of B times A.
const Case kCases[] = {
    {"Times", 32, 16, [](auto in, auto out) { RefProduct(in.data(), in.data() + 16, out.data()); },
     [](auto in, auto out) { Put(MatAt(in, 0).Times(MatAt(in, 16)), out); }},
    {"TimesIntoOther", 32, 16, [](auto in, auto out) { RefProduct(in.data(), in.data() + 16, out.data()); },
     [](auto in, auto out) {
       // The product is written over its own right operand, so the kernel must not read an element
       // after overwriting it.
       TMat4 b = MatAt(in, 16);
       MatAt(in, 0).Times(b, b);
       Put(b, out);
     }},
    {"TimesEach", 32 * kBatch, 16 * kBatch,
     [](auto in, auto out) {
       for (int n = 0; n < kBatch; ++n) RefProduct(&in[32 * n], &in[32 * n + 16], &out[16 * n]);
     },
     [](auto in, auto out) {
       std::vector<TMat4> a, b, r(kBatch);
       for (int n = 0; n < kBatch; ++n) a.push_back(MatAt(in, 32 * n)), b.push_back(MatAt(in, 32 * n + 16));
       // Each pair takes 32 input floats and gives 16 output floats; seven pairs leave an odd
       // remainder after any pairing.
       TMat4::TimesEach(a, b, r);
       for (int n = 0; n < kBatch; ++n) Put(r[n], out, 16 * n);
     }},
    {"TimesEachInPlace", 32 * kBatch, 16 * kBatch,
     [](auto in, auto out) {
       for (int n = 0; n < kBatch; ++n) RefProduct(&in[32 * n], &in[32 * n + 16], &out[16 * n]);
     },
     [](auto in, auto out) {
       std::vector<TMat4> a, b;
       for (int n = 0; n < kBatch; ++n) a.push_back(MatAt(in, 32 * n)), b.push_back(MatAt(in, 32 * n + 16));
       // The output vector is the first operand itself.
       TMat4::TimesEach(a, b, a);
       for (int n = 0; n < kBatch; ++n) Put(a[n], out, 16 * n);
     }},
    {"TimesEachIntoB", 32 * kBatch, 16 * kBatch,
     [](auto in, auto out) {
       for (int n = 0; n < kBatch; ++n) RefProduct(&in[32 * n], &in[32 * n + 16], &out[16 * n]);
     },
     [](auto in, auto out) {
       std::vector<TMat4> a, b;
       for (int n = 0; n < kBatch; ++n) a.push_back(MatAt(in, 32 * n)), b.push_back(MatAt(in, 32 * n + 16));
       // The output vector is the second operand itself.
       TMat4::TimesEach(a, b, b);
       for (int n = 0; n < kBatch; ++n) Put(b[n], out, 16 * n);
     }},
    {"TimesPoint", 19, 3, [](auto in, auto out) { RefPoint(in.data(), in.data() + 16, out.data(), true); },
     [](auto in, auto out) { Put(MatAt(in, 0).TimesPoint(VecAt(in, 16)), out); }},
    {"TimesVector", 19, 3, [](auto in, auto out) { RefPoint(in.data(), in.data() + 16, out.data(), false); },
     [](auto in, auto out) { Put(MatAt(in, 0).TimesVector(VecAt(in, 16)), out); }},
    {"TimesPoints", 16 + 3 * kPoints, 3 * kPoints,
     [](auto in, auto out) {
       for (int n = 0; n < kPoints; ++n) RefPoint(in.data(), &in[16 + 3 * n], &out[3 * n], true);
     },
     [](auto in, auto out) {
       std::vector<TVec3> p, r(kPoints);
       for (int n = 0; n < kPoints; ++n) p.push_back(VecAt(in, 16 + 3 * n));
       // 19 points exercise both the eight-wide runs and the leftover tail.
       MatAt(in, 0).TimesPoints(p, r);
       for (int n = 0; n < kPoints; ++n) Put(r[n], out, 3 * n);
     }},
    {"TimesPointsInPlace", 16 + 3 * kPoints, 3 * kPoints,
     [](auto in, auto out) {
       for (int n = 0; n < kPoints; ++n) RefPoint(in.data(), &in[16 + 3 * n], &out[3 * n], true);
     },
     [](auto in, auto out) {
       std::vector<TVec3> p;
       for (int n = 0; n < kPoints; ++n) p.push_back(VecAt(in, 16 + 3 * n));
       MatAt(in, 0).TimesPoints(p, p);
       for (int n = 0; n < kPoints; ++n) Put(p[n], out, 3 * n);
     }},
    {"Mat4MulAffine", 32, 16, [](auto in, auto out) { RefAffine(in.data(), in.data() + 16, out.data()); },
     [](auto in, auto out) {
       TMat4 r = MatAt(out, 0);  // iw, jw, kw must stay
       Mat4MulAffine(MatAt(in, 0), MatAt(in, 16), r);
       Put(r, out);
     }},
    {"Mat4MulAffineIntoA", 32, 16,
     [](auto in, auto out) {
       // The engine writes into a, so the entries it keeps start out as a's values rather than the
       // background.
       std::memcpy(out.data(), in.data(), 64);
       RefAffine(in.data(), in.data() + 16, out.data());
     },
     [](auto in, auto out) {
       TMat4 a = MatAt(in, 0);
       Mat4MulAffine(a, MatAt(in, 16), a);
       Put(a, out);
     }},
    {"Mat4MulAffineIntoB", 32, 16,
     [](auto in, auto out) {
       // Here the kept entries come from b, which the engine overwrites.
       std::memcpy(out.data(), in.data() + 16, 64);
       RefAffine(in.data(), in.data() + 16, out.data());
     },
     [](auto in, auto out) {
       TMat4 b = MatAt(in, 16);
       Mat4MulAffine(MatAt(in, 0), b, b);
       Put(b, out);
     }},
    {"FromRotation", 4, 16,
     [](auto in, auto out) {
       // Apart from the 3×3 part, FromRotation must produce zeros and a 1 in the corner.
       std::fill(out.begin(), out.end(), 0.0f);
       RefRotation(in.data(), out.data());
       out[15] = 1;
     },
     [](auto in, auto out) { Put(TMat4::FromRotation(QuatAt(in, 0)), out); }},
    {"FromRotations", 4 * kBatch, 16 * kBatch,
     [](auto in, auto out) {
       std::fill(out.begin(), out.end(), 0.0f);
       for (int n = 0; n < kBatch; ++n) RefRotation(&in[4 * n], &out[16 * n]), out[16 * n + 15] = 1;
     },
     [](auto in, auto out) {
       std::vector<TQuat> q;
       std::vector<TMat4> r(kBatch);
       for (int n = 0; n < kBatch; ++n) q.push_back(QuatAt(in, 4 * n));
       TMat4::FromRotations(q, r);
       for (int n = 0; n < kBatch; ++n) Put(r[n], out, 16 * n);
     }},
    {"AabbTForm", 38, 13,
     [](auto in, auto out) {
       // Input layout: six box bounds, then the source matrix at 6 and the destination at 22, 38
       // floats in all.
       const TMat4 src = MatAt(in, 6), dst = MatAt(in, 22);
       Put(RefTForm(BoxAt(in, 0), &src, &dst), out);
     },
     [](auto in, auto out) {
       const TMat4 src = MatAt(in, 6), dst = MatAt(in, 22);
       Put(BoxAt(in, 0).TForm(&src, &dst), out);
     }},
    {"AabbTFormIntoWorld", 22, 13,
     [](auto in, auto out) {
       // A null destination goes to both forms alike, so only the source matrix is read: 22
       // floats.
       const TMat4 src = MatAt(in, 6);
       Put(RefTForm(BoxAt(in, 0), &src, nullptr), out);
     },
     [](auto in, auto out) {
       const TMat4 src = MatAt(in, 6);
       Put(BoxAt(in, 0).TForm(&src, nullptr), out);
     }},
    {"SetRotation", 4, 16, [](auto in, auto out) { RefRotation(in.data(), out.data()); },
     [](auto in, auto out) {
       TMat4 m = MatAt(out, 0);  // only the 3×3 part may change
       m.SetRotation(QuatAt(in, 0));
       Put(m, out);
     }},
};

// Parameterised by kernel level. A level above what the processor offers is skipped, and
// AllowKernels must grant exactly the requested level.
class SimdPaths : public testing::TestWithParam<simd::Kernels> {
 protected:
  void SetUp() override {
    if (simd::ProcessorKernels() < GetParam()) GTEST_SKIP() << "the processor lacks these instructions";
    ASSERT_EQ(simd::AllowKernels(GetParam()), GetParam());
  }
  // Resets the allowance to the highest level so that later tests are not held at the level just
  // tested.
  void TearDown() override { simd::AllowKernels(simd::Kernels::kAvx512); }
};

// Every case restarts the same seed. Each round refills both the inputs and the background, so
// entries a kernel must leave alone are checked as well. ASSERT stops a case at its first
// mismatch.
TEST_P(SimdPaths, KernelsMatchTheScalarFormulasBitForBit) {
  for (const Case& c : kCases) {
    Inputs inputs(1234);
    std::vector<float> in(c.inputs), background(c.outputs);
    for (int round = 0; round < 20000; ++round) {
      inputs.Fill(in);
      inputs.Fill(background);
      std::vector<float> expect = background, got = background;
      c.reference(in, expect);
      c.engine(in, got);
      for (int n = 0; n < c.outputs; ++n)
        ASSERT_TRUE(Same(got[n], expect[n])) << c.name << " round " << round << " element " << n << ": " << got[n]
                                             << " vs " << expect[n];
    }
  }
}

std::string KernelsName(const testing::TestParamInfo<simd::Kernels>& p) {
  // Indexed by the enum value, so this relies on kBaseline, kAvx2 and kAvx512 being 0, 1 and 2.
  const char* names[] = {"Baseline", "Avx2", "Avx512"};
  return names[static_cast<int>(p.param)];
}

INSTANTIATE_TEST_SUITE_P(Math, SimdPaths,
                         testing::Values(simd::Kernels::kBaseline, simd::Kernels::kAvx2, simd::Kernels::kAvx512),
                         KernelsName);

}  // namespace
