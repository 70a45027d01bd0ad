/*
 * Implements TPlane's geometry: solving a coordinate, normalising, line and segment crossings, and
 * building planes. It also holds the free tests of a line against a triangle and of a point
 * against planes. Each computation widens floats to double and narrows only the final values with
 * DoubleToFloat. The D3 helpers give the triangle test that same double arithmetic on raw float
 * triples.
 */
#include "engine/core/plane.h"

#include <cmath>

#include "engine/core/math_util.h"

namespace engine {

namespace {

struct D3 {
  double x, y, z;
};
D3 Sub(const float* a, const float* b) { return {double(a[0]) - b[0], double(a[1]) - b[1], double(a[2]) - b[2]}; }
D3 CrossD(const D3& a, const D3& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double DotD(const D3& a, const D3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
}  // namespace

const ClassInfo& TPlane::StaticClass() {
  return DescribeValueClass<TPlane>("TPlane");
}

std::string TPlane::ToString() const {
  return "Plane(" + FloatText(nx) + "," + FloatText(ny) + "," + FloatText(nz) + "," + FloatText(d) + ")";
}

int TPlane::MajorAxis() const {
  const float ax = std::fabs(nx), ay = std::fabs(ny), az = std::fabs(nz);
  // Axis 0 wins only when x is strictly largest. For a normal of (1, 1, 0), ax > ay fails, then az
  // < ay holds, so the result is 1.
  if (ax > ay && az < ax) return 0;
  if (az < ay) return 1;
  return 2;
}

TVec3 TPlane::SolveX(const TVec3& p) const {
  // Divides by -nx without a zero test. For the plane (1, 0, 0, -2), x = (0 + 0 - 2) / -1 = 2.
  return {DoubleToFloat((double(ny) * p.y + double(nz) * p.z + d) / -nx), p.y, p.z};
}
TVec3 TPlane::SolveY(const TVec3& p) const {
  return {p.x, DoubleToFloat((double(nx) * p.x + double(nz) * p.z + d) / -ny), p.z};
}
TVec3 TPlane::SolveZ(const TVec3& p) const {
  return {p.x, p.y, DoubleToFloat((double(nx) * p.x + double(ny) * p.y + d) / -nz)};
}

TPlane TPlane::Normalize() const {
  const double f = 1.0 / std::sqrt(double(nx) * nx + double(ny) * ny + double(nz) * nz);
  return {DoubleToFloat(nx * f), DoubleToFloat(ny * f), DoubleToFloat(nz * f), DoubleToFloat(d * f)};
}

float TPlane::t_IntersectLine(const TLine& line) const {
  const double dist = double(nx) * line.x + double(ny) * line.y + double(nz) * line.z + d;
  // The line is read as (x, y, z) + t·(dx, dy, dz). Then t is minus the start point's signed
  // distance over n·direction.
  return DoubleToFloat(-dist / (double(nx) * line.dx + double(ny) * line.dy + double(nz) * line.dz));
}

int TPlane::IntersectsRay(const TVec3& p0, const TVec3& p1, TVec3& out) const {
  const double dx = double(p1.x) - p0.x, dy = double(p1.y) - p0.y, dz = double(p1.z) - p0.z;
  const double denom = nx * dx + ny * dy + nz * dz;
  // The negated >= test also rejects a NaN denominator.
  if (!(std::fabs(denom) >= 0.0001)) return 0;
  const double t = -(double(nx) * p0.x + double(ny) * p0.y + double(nz) * p0.z + d) / denom;
  // This keeps only crossings between p0 (t = 0) and p1 (t = 1); a NaN t fails here too.
  if (!(t >= 0 && t <= 1)) return 0;
  out = {DoubleToFloat(p0.x + dx * t), DoubleToFloat(p0.y + dy * t), DoubleToFloat(p0.z + dz * t)};
  return 1;
}

TVec3 TPlane::IntersectsLine(const TLine& line) const {
  const double t = (double(nx) * line.x + double(ny) * line.y + double(nz) * line.z + d) /
                   (double(nx) * line.dx + double(ny) * line.dy + double(nz) * line.dz);
  // Here t is the signed distance over n·direction, without the minus sign. Subtracting
  // t·direction therefore reaches the same point that t_IntersectLine's parameter gives.
  return {DoubleToFloat(line.x - t * line.dx), DoubleToFloat(line.y - t * line.dy),
          DoubleToFloat(line.z - t * line.dz)};
}

TPlane TPlane::FromPointNormal(const TVec3& point, const TVec3& normal) {
  // d is -point·normal, so point itself has distance 0.
  return {normal.x, normal.y, normal.z, -point.Dot(normal)};
}

TPlane TPlane::FromTriangle(const TVec3& a, const TVec3& b, const TVec3& c) {
  // The operand order sets which side is the front. Swapping a and c flips the normal.
  const TVec3 n = c.Minus(b).Cross(a.Minus(b)).Normalize();
  return FromPointNormal(b, n);
}

int LineIntersectsTriangle(const float* p0, const float* p1, const float* a, const float* b, const float* c,
                           float tolerance, TVec3& out) {
  const D3 dir = Sub(p1, p0), e1 = Sub(b, a), e2 = Sub(c, a);
  const D3 h = CrossD(dir, e2);
  const double det = DotD(e1, h);
  // A determinant near zero means the line runs (nearly) parallel to the triangle's plane.
  if (det > -0.00001 && det < 0.00001) return 0;
  const double f = 1.0 / det;
  const D3 s = Sub(p0, a);
  const double u = f * DotD(s, h);
  // u and v are the hit's barycentric weights of b and c. The tolerance lets hits slightly outside
  // an edge pass.
  if (u < -tolerance || u > 1.0 + tolerance) return 0;
  const D3 qv = CrossD(s, e1);
  const double v = f * DotD(dir, qv);
  if (v < -tolerance || u + v > 1.0 + tolerance) return 0;
  const D3 n = CrossD(e1, e2);
  // n·dir equals -det, so the determinant test above already keeps this divisor away from zero. t
  // is not clamped, so hits before p0 or past p1 are returned.
  const double t = -DotD(n, s) / DotD(n, dir);
  out = {DoubleToFloat(p0[0] + dir.x * t), DoubleToFloat(p0[1] + dir.y * t), DoubleToFloat(p0[2] + dir.z * t)};
  return 1;
}

int PointBehindPlanes(std::span<const TPlane> planes, const TVec3& p) {
  for (const TPlane& pl : planes)
    if (pl.DistanceToPoint(p) > 0) return 0;
  return 1;
}

}  // namespace engine
