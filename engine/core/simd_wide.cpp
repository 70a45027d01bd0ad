// The AVX2 and AVX-512 forms of the heaviest math kernels and the run-time
// choice of them. Only the functions marked WIDE or WIDEST (AVX-512F and
// AVX-512VL) use those instructions, and only they are reached after
// ProcessorKernels() said the processor has them; nothing else in this file
// (and no header it includes) is compiled for them, so no shared inline
// function can end up in such a form.
//
// The file is compiled with -ffp-contract=off: a multiply and an add stay two
// roundings unless a kernel asks for a fused multiply-add by name. It does so
// only where the product is exact: the product of two float values (24-bit
// significands) has at most 48 significant bits and an exponent far inside
// the double range, so it is exact in double, and fma(a, b, c) then rounds
// the same exact sum that a * b + c rounds once.
#include "engine/core/simd.h"

// GCC 12 takes the placeholder values inside its AVX-512 intrinsics for
// uninitialised ones once they are inlined (GCC bug 105593, fixed in 13).
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>

#include <algorithm>
#include <cstddef>

#define WIDE __attribute__((target("avx2,fma")))
#define WIDEST __attribute__((target("avx512f,avx512vl,avx2,fma")))

namespace engine::simd {

namespace detail {
Kernels kernels = ProcessorKernels();
}  // namespace detail

Kernels ProcessorKernels() {
  // GCC's CPU probe also checks that the system saves the wider registers.
  __builtin_cpu_init();
  if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("fma")) return Kernels::kBaseline;
  const bool avx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl");
  return avx512 ? Kernels::kAvx512 : Kernels::kAvx2;
}

Kernels AllowKernels(Kernels widest) {
  detail::kernels = std::min(widest, ProcessorKernels());
  return detail::kernels;
}

namespace {
// Four floats at p, widened to four doubles.
WIDE inline __m256d Widen(const float* p) { return _mm256_cvtps_pd(_mm_loadu_ps(p)); }
// Lane n of v in every lane.
template <int n>
WIDE inline __m256d Broadcast(__m256d v) {
  return _mm256_permute4x64_pd(v, n * 0x55);
}
// v with lane 3 set to 0.
WIDE inline __m256d ZeroW(__m256d v) { return _mm256_blend_pd(v, _mm256_setzero_pd(), 0x8); }

// Row r of b·a: ((b0·a0 + b1·a1) + b2·a2) + b3·a3 per column, each product
// exact (a float times a float).
WIDE inline __m128 ProductRow(const __m256d (&a)[4], const float* br) {
  const __m256d b = Widen(br);
  __m256d s = _mm256_mul_pd(Broadcast<0>(b), a[0]);
  s = _mm256_fmadd_pd(Broadcast<1>(b), a[1], s);
  s = _mm256_fmadd_pd(Broadcast<2>(b), a[2], s);
  s = _mm256_fmadd_pd(Broadcast<3>(b), a[3], s);
  return _mm256_cvtpd_ps(s);
}

WIDE inline void Product(const float* a, const float* b, float* out) {
  const __m256d ar[4] = {Widen(a), Widen(a + 4), Widen(a + 8), Widen(a + 12)};
  const __m128 r0 = ProductRow(ar, b), r1 = ProductRow(ar, b + 4), r2 = ProductRow(ar, b + 8),
               r3 = ProductRow(ar, b + 12);
  // Stored after every row is read, as out may be a or b.
  _mm_storeu_ps(out, r0);
  _mm_storeu_ps(out + 4, r1);
  _mm_storeu_ps(out + 8, r2);
  _mm_storeu_ps(out + 12, r3);
}

// A row of b times a's 3×3 part: ((x·i + y·j) + z·k) per column, each
// product exact.
WIDE inline __m256d AffineRow(const __m256d (&a)[3], const float* br) {
  const __m256d v = Widen(br);
  const __m256d s = _mm256_fmadd_pd(Broadcast<1>(v), a[1], _mm256_mul_pd(Broadcast<0>(v), a[0]));
  return _mm256_fmadd_pd(Broadcast<2>(v), a[2], s);
}

// Lanes a, b, c of v in lanes 0 to 2 (lane 3 takes lane 3).
template <int a, int b, int c>
WIDE inline __m256d Pick(__m256d v) {
  return _mm256_permute4x64_pd(v, a | b << 2 | c << 4 | 3 << 6);
}

// c + f·(p1·p2 + (p3 with the sign bits of flip toggled)·p4), narrowed, w = 0.
WIDE inline __m128 RotationRow(__m256d p1, __m256d p2, __m256d p3, __m256d p4, __m256d flip, __m256d f, __m256d c) {
  const __m256d r = _mm256_fmadd_pd(_mm256_xor_pd(p3, flip), p4, _mm256_mul_pd(p1, p2));
  return _mm256_cvtpd_ps(ZeroW(_mm256_fmadd_pd(f, r, c)));
}

// The rotation rows of q (x, y, z, w), as TMat4::RotationRows writes them.
// Each of the nine values has the form c + f·(a·b ± d·e): a·b and d·e are
// products of floats, so exact, and f is ±2, so f·(...) is exact too; hence
// fma(±d, e, a·b) and fma(f, r, c) round exactly where the scalar steps do.
// (2s is written -0 + 2s: adding -0 changes nothing, not even a zero's sign.)
WIDE inline void FromRotation(const float* q, float* m) {
  const __m256d v = Widen(q);  // x, y, z, w
  const __m256d flip0 = _mm256_setr_pd(-0.0, 0, 0, 0), flip1 = _mm256_setr_pd(0, -0.0, 0, 0);
  const __m256d flip2 = _mm256_setr_pd(0, 0, -0.0, 0);
  // i = (1 - 2(y·y + z·z), 2(x·y - z·w), 2(x·z + y·w))
  const __m128 i = RotationRow(Pick<1, 0, 0>(v), Pick<1, 1, 2>(v), Pick<2, 2, 1>(v), Pick<2, 3, 3>(v), flip1,
                               _mm256_setr_pd(-2, 2, 2, 0), _mm256_setr_pd(1, -0.0, -0.0, 0));
  // j = (2(x·y + z·w), 1 - 2(x·x + z·z), 2(y·z - x·w))
  const __m128 j = RotationRow(Pick<0, 0, 1>(v), Pick<1, 0, 2>(v), Pick<2, 2, 0>(v), Pick<3, 2, 3>(v), flip2,
                               _mm256_setr_pd(2, -2, 2, 0), _mm256_setr_pd(-0.0, 1, -0.0, 0));
  // k = (2(x·z - y·w), 2(y·z + x·w), 1 - 2(x·x + y·y))
  const __m128 k = RotationRow(Pick<0, 1, 0>(v), Pick<2, 2, 0>(v), Pick<1, 0, 1>(v), Pick<3, 3, 1>(v), flip0,
                               _mm256_setr_pd(2, 2, -2, 0), _mm256_setr_pd(-0.0, -0.0, 1, 0));
  _mm_storeu_ps(m, i);
  _mm_storeu_ps(m + 4, j);
  _mm_storeu_ps(m + 8, k);
  _mm_storeu_ps(m + 12, _mm_setr_ps(0, 0, 0, 1));
}
}  // namespace

namespace {
// The products one after another with AVX-512VL. The AVX2 form's sixteen
// lane-crossing permutes (one per term) and the widening of the row and the
// narrowing of the result all run on the one shuffle port, which sets the
// pace; here the first term of each row takes b_r0 by a converting broadcast
// instead (vcvtps2pd with a {1to4} memory operand: a load and a conversion,
// no shuffle). GCC does not fold _mm_broadcast_ss into the conversion, hence
// the one instruction written out. Moving more terms over only moves the
// bottleneck to the multiply ports (measured: one term per row is best).
WIDEST inline __m256d WidenBroadcast(const float* p) {
  __m256d r;
  asm("vcvtps2pd %1%{1to4%}, %0" : "=v"(r) : "m"(*p));
  return r;
}
// ProductRow's sums, lane for lane; only b_r0 arrives by another way.
WIDEST inline __m128 ProductRowWidest(const __m256d (&a)[4], const float* br) {
  const __m256d b = Widen(br);
  __m256d s = _mm256_mul_pd(WidenBroadcast(br), a[0]);
  s = _mm256_fmadd_pd(_mm256_permute4x64_pd(b, 0x55), a[1], s);
  s = _mm256_fmadd_pd(_mm256_permute4x64_pd(b, 0xAA), a[2], s);
  s = _mm256_fmadd_pd(_mm256_permute4x64_pd(b, 0xFF), a[3], s);
  return _mm256_cvtpd_ps(s);
}
WIDEST void ProductsWidest(const float* a, const float* b, float* out, std::size_t count) {
  for (std::size_t n = 0; n < count; ++n, a += 16, b += 16, out += 16) {
    const __m256d ar[4] = {Widen(a), Widen(a + 4), Widen(a + 8), Widen(a + 12)};
    const __m128 r0 = ProductRowWidest(ar, b), r1 = ProductRowWidest(ar, b + 4);
    const __m128 r2 = ProductRowWidest(ar, b + 8), r3 = ProductRowWidest(ar, b + 12);
    // Stored after every row is read, as out may be a or b.
    _mm_storeu_ps(out, r0);
    _mm_storeu_ps(out + 4, r1);
    _mm_storeu_ps(out + 8, r2);
    _mm_storeu_ps(out + 12, r3);
  }
}

WIDE void ProductsWide(const float* a, const float* b, float* out, std::size_t count) {
  for (std::size_t n = 0; n < count; ++n) Product(a + 16 * n, b + 16 * n, out + 16 * n);
}
}  // namespace

WIDE void Mat4ProductWide(const float* a, const float* b, float* out) { Product(a, b, out); }

void Mat4ProductsWide(const float* a, const float* b, float* out, std::size_t count) {
  if (Chosen() >= Kernels::kAvx512)
    ProductsWidest(a, b, out, count);
  else
    ProductsWide(a, b, out, count);
}

namespace {
// out's rows from the unrounded rows of the affine product: iw, jw, kw keep
// what out holds; tw = 1.
WIDE inline void StoreAffine(__m256d i, __m256d j, __m256d k, __m256d t, float* out) {
  const __m128 ri = _mm_blend_ps(_mm256_cvtpd_ps(i), _mm_loadu_ps(out), 0x8);
  const __m128 rj = _mm_blend_ps(_mm256_cvtpd_ps(j), _mm_loadu_ps(out + 4), 0x8);
  const __m128 rk = _mm_blend_ps(_mm256_cvtpd_ps(k), _mm_loadu_ps(out + 8), 0x8);
  const __m128 rt = _mm_blend_ps(_mm256_cvtpd_ps(t), _mm_set1_ps(1), 0x8);
  _mm_storeu_ps(out, ri);
  _mm_storeu_ps(out + 4, rj);
  _mm_storeu_ps(out + 8, rk);
  _mm_storeu_ps(out + 12, rt);
}
}  // namespace

WIDE void Mat4AffineProductWide(const float* a, const float* b, float* out) {
  const __m256d ar[3] = {Widen(a), Widen(a + 4), Widen(a + 8)};
  const __m256d i = AffineRow(ar, b), j = AffineRow(ar, b + 4), k = AffineRow(ar, b + 8);
  const __m256d t = _mm256_add_pd(AffineRow(ar, b + 12), Widen(a + 12));
  StoreAffine(i, j, k, t, out);
}

// With AVX-512VL the three factors of b's row t come by converting
// broadcasts (see ProductRowWidest), which spares three of the twelve
// permutes and the widening of that row; rows i, j, k as in the AVX2 form.
// (Measured: moving factors of the other rows as well gains nothing more.)
WIDEST void Mat4AffineProductWidest(const float* a, const float* b, float* out) {
  const __m256d ar[3] = {Widen(a), Widen(a + 4), Widen(a + 8)};
  const __m256d i = AffineRow(ar, b), j = AffineRow(ar, b + 4), k = AffineRow(ar, b + 8);
  const float* bt = b + 12;
  const __m256d s = _mm256_fmadd_pd(WidenBroadcast(bt + 1), ar[1], _mm256_mul_pd(WidenBroadcast(bt), ar[0]));
  const __m256d t = _mm256_add_pd(_mm256_fmadd_pd(WidenBroadcast(bt + 2), ar[2], s), Widen(a + 12));
  StoreAffine(i, j, k, t, out);
}

namespace {
// Points one at a time: ((x·i + y·j) + z·k) + t per column, each product
// exact.
WIDE inline __m128 OnePoint(const __m256d (&m)[4], __m256d p) {
  const __m256d s = _mm256_fmadd_pd(Broadcast<1>(p), m[1], _mm256_mul_pd(Broadcast<0>(p), m[0]));
  return _mm256_cvtpd_ps(_mm256_add_pd(_mm256_fmadd_pd(Broadcast<2>(p), m[2], s), m[3]));
}

WIDE void PointsOneByOne(const float* m, const float* points, float* out, std::size_t count) {
  const __m256d mr[4] = {Widen(m), Widen(m + 4), Widen(m + 8), Widen(m + 12)};
  std::size_t n = 0;
  // Four floats in and out at a time: x, y, z and the next point's x, which
  // goes back out as it came in (so out may be points).
  for (; n + 1 < count; ++n) {
    const __m128 in = _mm_loadu_ps(points + 3 * n);
    _mm_storeu_ps(out + 3 * n, _mm_blend_ps(OnePoint(mr, _mm256_cvtps_pd(in)), in, 0x8));
  }
  // The last point by itself, so as not to read or write past the arrays.
  if (n < count) {
    const float* p = points + 3 * n;
    const __m128 r = OnePoint(mr, _mm256_setr_pd(p[0], p[1], p[2], 0));
    float* o = out + 3 * n;
    _mm_storel_pi(reinterpret_cast<__m64*>(o), r);
    _mm_store_ss(o + 2, _mm_movehl_ps(r, r));
  }
}

// One coordinate of eight points: ((x·a + y·b) + z·c) + d, narrowed, each
// product exact.
WIDEST inline __m256 EightCoordinates(__m512d x, __m512d y, __m512d z, __m512d a, __m512d b, __m512d c, __m512d d) {
  return _mm512_cvtpd_ps(_mm512_add_pd(_mm512_fmadd_pd(z, c, _mm512_fmadd_pd(y, b, _mm512_mul_pd(x, a))), d));
}

// Eight points at a time, by coordinate: the 24 floats are dealt into eight
// x, eight y and eight z (two-register permutes), widened, transformed as
// above with the matrix elements in every lane, narrowed and dealt back.
// Returns how many points it did (a multiple of eight).
WIDEST std::size_t PointsByEight(const float* m, const float* points, float* out, std::size_t count) {
  const __m512d ix = _mm512_set1_pd(m[0]), iy = _mm512_set1_pd(m[1]), iz = _mm512_set1_pd(m[2]);
  const __m512d jx = _mm512_set1_pd(m[4]), jy = _mm512_set1_pd(m[5]), jz = _mm512_set1_pd(m[6]);
  const __m512d kx = _mm512_set1_pd(m[8]), ky = _mm512_set1_pd(m[9]), kz = _mm512_set1_pd(m[10]);
  const __m512d tx = _mm512_set1_pd(m[12]), ty = _mm512_set1_pd(m[13]), tz = _mm512_set1_pd(m[14]);
  // Float n of the 24 is lane n of the first register (0 to 15), or lane
  // n - 16 of the second.
  const __m512i takeX = _mm512_setr_epi32(0, 3, 6, 9, 12, 15, 18, 21, 0, 0, 0, 0, 0, 0, 0, 0);
  const __m512i takeY = _mm512_setr_epi32(1, 4, 7, 10, 13, 16, 19, 22, 0, 0, 0, 0, 0, 0, 0, 0);
  const __m512i takeZ = _mm512_setr_epi32(2, 5, 8, 11, 14, 17, 20, 23, 0, 0, 0, 0, 0, 0, 0, 0);
  // Back: x in lanes 0 to 7 and y in 8 to 15 of the first register, z in
  // lanes 0 to 7 of the second.
  const __m512i giveFirst = _mm512_setr_epi32(0, 8, 16, 1, 9, 17, 2, 10, 18, 3, 11, 19, 4, 12, 20, 5);
  const __m512i giveLast = _mm512_setr_epi32(13, 21, 6, 14, 22, 7, 15, 23, 0, 0, 0, 0, 0, 0, 0, 0);
  std::size_t n = 0;
  for (; n + 8 <= count; n += 8) {
    const float* p = points + 3 * n;
    const __m512 first = _mm512_loadu_ps(p), last = _mm512_castps256_ps512(_mm256_loadu_ps(p + 16));
    const __m512d x = _mm512_cvtps_pd(_mm512_castps512_ps256(_mm512_permutex2var_ps(first, takeX, last)));
    const __m512d y = _mm512_cvtps_pd(_mm512_castps512_ps256(_mm512_permutex2var_ps(first, takeY, last)));
    const __m512d z = _mm512_cvtps_pd(_mm512_castps512_ps256(_mm512_permutex2var_ps(first, takeZ, last)));
    const __m256 ox = EightCoordinates(x, y, z, ix, jx, kx, tx), oy = EightCoordinates(x, y, z, iy, jy, ky, ty);
    const __m256 oz = EightCoordinates(x, y, z, iz, jz, kz, tz);
    const __m512d xd = _mm512_castps_pd(_mm512_castps256_ps512(ox));
    const __m512 xy = _mm512_castpd_ps(_mm512_insertf64x4(xd, _mm256_castps_pd(oy), 1));
    const __m512 zs = _mm512_castps256_ps512(oz);
    float* o = out + 3 * n;
    _mm512_storeu_ps(o, _mm512_permutex2var_ps(xy, giveFirst, zs));
    _mm256_storeu_ps(o + 16, _mm512_castps512_ps256(_mm512_permutex2var_ps(xy, giveLast, zs)));
  }
  return n;
}
}  // namespace

void Mat4PointsWide(const float* m, const float* points, float* out, std::size_t count) {
  const std::size_t done = Chosen() >= Kernels::kAvx512 ? PointsByEight(m, points, out, count) : 0;
  PointsOneByOne(m, points + 3 * done, out + 3 * done, count - done);
}

WIDE void Mat4FromRotationWide(const float* q, float* m) { FromRotation(q, m); }

WIDE void Mat4FromRotationsWide(const float* q, float* m, std::size_t count) {
  for (std::size_t n = 0; n < count; ++n) FromRotation(q + 4 * n, m + 16 * n);
}

}  // namespace engine::simd
