#include "engine/core/aabb.h"

#include <cmath>
#include <utility>

#include "engine/core/mat4.h"

namespace engine {

const ClassInfo& TAABB::StaticClass() {
  return DescribeValueClass<TAABB>("TAABB");
}

std::string TAABB::ToString() const {
  auto three = [](float a, float b, float c) { return FloatText(a) + ", " + FloatText(b) + ", " + FloatText(c); };
  return "Min: " + three(x0, y0, z0) + "\r\nMax: " + three(x1, y1, z1) + "\r\nCenter: " + three(cx, cy, cz) +
         "\r\nSize: " + three(w, h, d) + "\nRadius: " + FloatText(radius);
}

void TAABB::Reset() {
  const float r = radius;
  *this = TAABB{};
  radius = r;
}

float TAABB::DistanceToPoint(const TVec3& p, float r) const {
  if (IntersectsPoint(p, r)) return 0;
  auto outside = [](double v, double lo, double hi) { return v < lo ? lo - v : (v > hi ? v - hi : 0.0); };
  const double ox = outside(p.x, x0, x1), oy = outside(p.y, y0, y1), oz = outside(p.z, z0, z1);
  const double dist = std::sqrt(ox * ox + oy * oy + oz * oz) - r;
  return static_cast<float>(dist > 0 ? dist : 0.0);
}

TAABB TAABB::TForm(const TMat4* src, const TMat4* dst) const {
  // TFormPointMat for each corner, with dst's inverse found once.
  const TMat4 back = dst ? dst->Inverse() : TMat4{};
  // std::fmin and std::fmax without their library calls, with glibc's
  // answers: the first of two equal values (so of two zeros), the other value
  // beside a NaN, the second of two NaNs.
  auto min = [](float a, float b) { return !(a > b) && !std::isnan(a) ? a : b; };
  auto max = [](float a, float b) { return !(a < b) && !std::isnan(a) ? a : b; };
  TAABB out;
  for (int c = 0; c < 8; ++c) {
    TVec3 p{c & 1 ? x1 : x0, c & 2 ? y1 : y0, c & 4 ? z1 : z0};
    if (src) p = src->TimesPoint(p);
    if (dst) p = back.TimesPoint(p);
    if (c == 0) {
      out.x0 = out.x1 = p.x;
      out.y0 = out.y1 = p.y;
      out.z0 = out.z1 = p.z;
    } else {
      out.x0 = min(out.x0, p.x), out.x1 = max(out.x1, p.x);
      out.y0 = min(out.y0, p.y), out.y1 = max(out.y1, p.y);
      out.z0 = min(out.z0, p.z), out.z1 = max(out.z1, p.z);
    }
  }
  out.Update();
  return out;
}

TAABB TAABB::FromCloud(int count, const float* points) {
  TAABB b;
  for (int n = 0; n < count; ++n) {
    const float* p = points + 3 * n;
    if (n == 0) {
      b.x0 = b.x1 = p[0];
      b.y0 = b.y1 = p[1];
      b.z0 = b.z1 = p[2];
      continue;
    }
    if (!(p[0] >= b.x0)) b.x0 = p[0];
    if (!(p[1] >= b.y0)) b.y0 = p[1];
    if (!(p[2] >= b.z0)) b.z0 = p[2];
    if (p[0] > b.x1) b.x1 = p[0];
    if (p[1] > b.y1) b.y1 = p[1];
    if (p[2] > b.z1) b.z1 = p[2];
  }
  b.Update();
  return b;
}

int TAABB::IntersectsRay(const TVec3& p0, const TVec3& p1) const {
  // Both ends beyond one face: the segment cannot reach the box.
  if (p0.x > x1 && p1.x > x1) return 0;
  if (p0.y > y1 && p1.y > y1) return 0;
  if (p0.z > z1 && p1.z > z1) return 0;
  if (p0.x < x0 && p1.x < x0) return 0;
  if (p0.y < y0 && p1.y < y0) return 0;
  if (p0.z < z0 && p1.z < z0) return 0;
  // Slab intervals along the line (an axis the segment does not move along
  // gives ±infinity, or NaN for a start on that slab's bound, which no
  // comparison below rejects).
  struct Slab {
    double s, e;
  };
  auto slab = [](double a0, double a1, double lo, double hi) {
    const double f = 1.0 / (a0 - a1);
    Slab r{f * (lo - a0), f * (hi - a0)};
    if (f < 0) std::swap(r.s, r.e);
    return r;
  };
  const Slab sx = slab(p0.x, p1.x, x0, x1), sy = slab(p0.y, p1.y, y0, y1), sz = slab(p0.z, p1.z, z0, z1);
  if (sx.s > sy.e || sx.e < sy.s) return 0;
  const double lo = sx.s > sy.s ? sx.s : sy.s;
  const double hi = sx.e < sy.e ? sx.e : sy.e;
  if (lo > sz.e || sz.s > hi) return 0;
  return 1;
}

}  // namespace engine
