// Building blocks of the math types' vector code. The x86-64 baseline has
// SSE2, so every kernel has a form on pairs of doubles that always runs;
// simd_wide.cpp holds AVX2 (and for three kernels AVX-512) forms of the
// heaviest kernels, chosen at run time when the processor has them.
//
// Why the vector forms give the scalar results bit for bit:
// - Widening a float to double (cvtps2pd) is exact, like static_cast<double>.
// - Narrowing a double to float (cvtpd2ps) rounds in the current MXCSR mode,
//   as static_cast<float> (cvtsd2ss) does.
// - Packed add, subtract, multiply, divide and square root round each lane
//   on its own, exactly as the scalar instruction does on that lane's
//   operands; lanes never mix. (The operators on __m128d below are GCC's
//   vector extensions: one addpd, mulpd, ... per operator.)
// So a kernel matches its scalar form when every lane performs the same
// operations on the same operands in the same order. Operands of a single
// add or multiply may swap sides: IEEE addition and multiplication are
// commutative (only the payload of a NaN may differ). Lanes whose results
// are not stored may compute anything; they raise no trap, as the engine
// keeps the floating-point exceptions masked.
#pragma once

#if !defined(__SSE2__)
#error "The math kernels need SSE2 (the x86-64 baseline)"
#endif

#include <emmintrin.h>

#include <cstddef>

namespace engine::simd {

// ---- Pairs and rows of doubles (SSE2) ----

// A row of four doubles: elements 0 and 1 in lo, 2 and 3 in hi.
struct Row4 {
  __m128d lo, hi;
};

inline Row4 operator+(Row4 a, Row4 b) { return {a.lo + b.lo, a.hi + b.hi}; }
inline Row4 operator*(Row4 a, __m128d s) { return {a.lo * s, a.hi * s}; }

inline __m128d Splat(double v) { return _mm_set1_pd(v); }
// Lane 0 or lane 1 of v in both lanes.
inline __m128d Lane0(__m128d v) { return _mm_unpacklo_pd(v, v); }
inline __m128d Lane1(__m128d v) { return _mm_unpackhi_pd(v, v); }

// Two floats at p, widened. (_mm_loadl_epi64 reads through a may-alias
// type, so any float array may be read this way.)
inline __m128d Widen2(const float* p) {
  return _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))));
}
// Four floats at p, widened.
inline Row4 Widen4(const float* p) {
  const __m128 f = _mm_loadu_ps(p);
  return {_mm_cvtps_pd(f), _mm_cvtps_pd(_mm_movehl_ps(f, f))};
}

// The row narrowed to four floats.
inline __m128 Narrow(Row4 r) { return _mm_movelh_ps(_mm_cvtpd_ps(r.lo), _mm_cvtpd_ps(r.hi)); }
// Narrowed and stored: four, three, two or one floats at p.
inline void Store4(float* p, Row4 r) { _mm_storeu_ps(p, Narrow(r)); }
inline void Store2(float* p, __m128d v) {
  _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_castps_si128(_mm_cvtpd_ps(v)));
}
inline void Store1(float* p, __m128d v) { _mm_store_ss(p, _mm_cvtpd_ps(v)); }
inline void Store3(float* p, Row4 r) {
  Store2(p, r.lo);
  Store1(p + 2, r.hi);
}
// The row (a, b, c, d).
inline Row4 MakeRow(double a, double b, double c, double d) { return {_mm_set_pd(b, a), _mm_set_pd(d, c)}; }

// ---- Boxes stored as x0, y0, z0, x1, y1, z1 and at least one float more ----

// False when on some axis b's minimum is above a's maximum or b's maximum
// below a's minimum (a NaN bound rules out nothing), as the six float
// comparisons would say.
inline bool BoxesTouch(const float* a, const float* b) {
  const __m128 above = _mm_cmpgt_ps(_mm_loadu_ps(b), _mm_loadu_ps(a + 3));
  const __m128 below = _mm_cmplt_ps(_mm_loadu_ps(b + 3), _mm_loadu_ps(a));
  return (_mm_movemask_ps(_mm_or_ps(above, below)) & 7) == 0;
}

// ---- Planes stored as nx, ny, nz, d ----

// Two planes, one per lane.
struct PlanePair {
  __m128d nx, ny, nz, d;
};

inline PlanePair WidenPlanes(const float* a, const float* b) {
  const Row4 pa = Widen4(a), pb = Widen4(b);
  return {_mm_unpacklo_pd(pa.lo, pb.lo), _mm_unpackhi_pd(pa.lo, pb.lo), _mm_unpacklo_pd(pa.hi, pb.hi),
          _mm_unpackhi_pd(pa.hi, pb.hi)};
}
// ((nx·x + ny·y) + nz·z) + d per plane: TPlane::DistanceToPoint unrounded.
inline __m128d Distance(const PlanePair& p, __m128d x, __m128d y, __m128d z) {
  return p.nx * x + p.ny * y + p.nz * z + p.d;
}
// Two bits, one per plane: the distance rounded to float is above 0.
inline int InFront(__m128d distance) {
  return _mm_movemask_ps(_mm_cmpgt_ps(_mm_cvtpd_ps(distance), _mm_setzero_ps())) & 3;
}
// Two bits, one per plane: the corner of the box lo–hi (each coordinate in
// both lanes) farthest behind the plane is in front of it. A filter only:
// the smaller of n·lo and n·hi on each axis is the product with that
// corner's coordinate in a proper box, but the sign of a zero may differ
// from the product the exact test takes.
inline int NearestCornerInFront(const PlanePair& p, __m128d x0, __m128d y0, __m128d z0, __m128d x1, __m128d y1,
                                __m128d z1) {
  const __m128d near = _mm_min_pd(p.nx * x0, p.nx * x1) + _mm_min_pd(p.ny * y0, p.ny * y1) +
                       _mm_min_pd(p.nz * z0, p.nz * z1) + p.d;
  return _mm_movemask_pd(_mm_cmpgt_pd(near, _mm_setzero_pd()));
}

// ---- Baseline kernels on 4×4 matrices of sixteen floats (rows i, j, k, t) ----

// out := the product with row r = row r of b times a (b·a in the engine's
// row-vector order). out may be a or b.
inline void Mat4Product(const float* a, const float* b, float* out) {
  const Row4 a0 = Widen4(a), a1 = Widen4(a + 4), a2 = Widen4(a + 8), a3 = Widen4(a + 12);
  __m128 r[4];
  for (int row = 0; row < 4; ++row) {
    const Row4 br = Widen4(b + 4 * row);
    // ((b0·a0 + b1·a1) + b2·a2) + b3·a3 per column.
    r[row] = Narrow(a0 * Lane0(br.lo) + a1 * Lane1(br.lo) + a2 * Lane0(br.hi) + a3 * Lane1(br.hi));
  }
  for (int row = 0; row < 4; ++row) _mm_storeu_ps(out + 4 * row, r[row]);
}

// A matrix's rows widened, once for any number of points.
struct Mat4Rows {
  Row4 i, j, k, t;
};
inline Mat4Rows WidenRows(const float* m) { return {Widen4(m), Widen4(m + 4), Widen4(m + 8), Widen4(m + 12)}; }

// The xyz of p·m for a point p (x, y, z, 1) or, without t, a direction:
// per column ((x·i + y·j) + z·k) + t. out may be p.
inline void Point(const Mat4Rows& m, const float* p, float* out) {
  const __m128d xy = Widen2(p);
  Store3(out, m.i * Lane0(xy) + m.j * Lane1(xy) + m.k * Splat(p[2]) + m.t);
}
inline void Mat4Point(const float* m, const float* p, float* out) { Point(WidenRows(m), p, out); }
inline void Mat4Vector(const float* m, const float* v, float* out) {
  const __m128d xy = Widen2(v);
  Store3(out, Widen4(m) * Lane0(xy) + Widen4(m + 4) * Lane1(xy) + Widen4(m + 8) * Splat(v[2]));
}

// The affine product b·a: the xyz of b's rows i, j, k times a's 3×3 part, t
// likewise plus a's t, and tw = 1; out's iw, jw, kw are not written. out may
// be a or b.
inline void Mat4AffineProduct(const float* a, const float* b, float* out) {
  const Row4 ai = Widen4(a), aj = Widen4(a + 4), ak = Widen4(a + 8);
  auto times = [&](const float* row) {
    const __m128d xy = Widen2(row);
    return ai * Lane0(xy) + aj * Lane1(xy) + ak * Splat(row[2]);
  };
  const Row4 i = times(b), j = times(b + 4), k = times(b + 8);
  Row4 t = times(b + 12) + Widen4(a + 12);
  t.hi = _mm_move_sd(Splat(1), t.hi);  // tw = 1
  Store3(out, i);
  Store3(out + 4, j);
  Store3(out + 8, k);
  Store4(out + 12, t);
}

// ---- The choice of kernels ----

// The widest instructions the kernels use. AVX-512 (F and VL) serves only
// the batched point transform, the batched 4×4 product and the affine
// product; the others keep their AVX2 form there.
enum class Kernels { kBaseline, kAvx2, kAvx512 };

namespace detail {
// Set at start-up to what the processor (and the system) runs. Before that
// it reads kBaseline, which only means the baseline kernels run: all forms
// give the same results.
extern Kernels kernels;
}  // namespace detail

// True when the dispatching kernels take their AVX2 (or wider) form.
inline bool Wide() { return detail::kernels >= Kernels::kAvx2; }
// True when those with an AVX-512 form take it.
inline bool Widest() { return detail::kernels >= Kernels::kAvx512; }
inline Kernels Chosen() { return detail::kernels; }
// The widest kernels the processor could run.
Kernels ProcessorKernels();
// For tests and benchmarks: the kernels at most this wide (the processor's
// choice when it runs less). Returns the kernels now chosen.
Kernels AllowKernels(Kernels widest);

// ---- AVX2 (and AVX-512) kernels (simd_wide.cpp); call only when Wide() ----
// Each gives exactly what its baseline form above (or the scalar code it
// names) gives.

// Mat4Product; and the same for count matrices in a row (that one with
// AVX-512VL when chosen).
void Mat4ProductWide(const float* a, const float* b, float* out);
void Mat4ProductsWide(const float* a, const float* b, float* out, std::size_t count);
// Mat4AffineProduct; the Widest form only when Widest().
void Mat4AffineProductWide(const float* a, const float* b, float* out);
void Mat4AffineProductWidest(const float* a, const float* b, float* out);
// Mat4Point for count points of three floats each; out may be points. Runs
// eight points at a time with AVX-512.
void Mat4PointsWide(const float* m, const float* points, float* out, std::size_t count);
// All sixteen floats of TMat4::FromRotation of the quaternion x, y, z, w at q.
void Mat4FromRotationWide(const float* q, float* m);
// The same for count quaternions in a row and count matrices.
void Mat4FromRotationsWide(const float* q, float* m, std::size_t count);

}  // namespace engine::simd
