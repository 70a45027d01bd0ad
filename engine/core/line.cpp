#include "engine/core/line.h"

#include "engine/core/math_util.h"

namespace engine {

namespace {

struct Nearest {
  double s;        // parameter on the first line
  double gap[3];   // from the nearest point of the second line to that of the first
};

// Closest approach of P + s·u and Q + t·v. Parallel lines (and lines of zero
// length) have no single pair of nearest points: the first line's origin is
// then measured against the second line (or the second line's origin
// against the first when the second has no length).
Nearest Closest(const TLine& p, const TLine& q) {
  const double ux = p.dx, uy = p.dy, uz = p.dz, vx = q.dx, vy = q.dy, vz = q.dz;
  const double wx = double(p.x) - q.x, wy = double(p.y) - q.y, wz = double(p.z) - q.z;
  const double a = ux * ux + uy * uy + uz * uz;
  const double b = ux * vx + uy * vy + uz * vz;
  const double c = vx * vx + vy * vy + vz * vz;
  const double dd = ux * wx + uy * wy + uz * wz;
  const double e = vx * wx + vy * wy + vz * wz;
  const double den = a * c - b * b;
  double s, t;
  if (den > 1e-12 * a * c) {
    s = (b * e - c * dd) / den;
    t = (a * e - b * dd) / den;
  } else if (c > 0) {
    s = 0;
    t = e / c;
  } else if (a > 0) {
    s = -dd / a;
    t = 0;
  } else {
    s = t = 0;
  }
  return {s, {wx + s * ux - t * vx, wy + s * uy - t * vy, wz + s * uz - t * vz}};
}
}  // namespace

const ClassInfo& TLine::StaticClass() {
  return DescribeValueClass<TLine>("TLine");
}

std::string TLine::ToString() const {
  return "Line(" + FloatText(x) + "," + FloatText(y) + "," + FloatText(z) + "," + FloatText(dx) + "," +
         FloatText(dy) + "," + FloatText(dz) + ")";
}

TVec3 TLine::Evaluate(float t) const {
  return {DoubleToFloat(x + double(t) * dx), DoubleToFloat(y + double(t) * dy), DoubleToFloat(z + double(t) * dz)};
}

float TLine::DistanceTo(const TLine& line) const {
  const Nearest r = Closest(*this, line);
  return DoubleToFloat(std::sqrt(r.gap[0] * r.gap[0] + r.gap[1] * r.gap[1] + r.gap[2] * r.gap[2]));
}

std::optional<TVec3> TLine::Intersects(const TLine& line, float radius) const {
  const Nearest r = Closest(*this, line);
  if (radius != -1) {
    const double g2 = r.gap[0] * r.gap[0] + r.gap[1] * r.gap[1] + r.gap[2] * r.gap[2];
    if (g2 >= double(radius) * radius) return std::nullopt;
  }
  return TVec3{DoubleToFloat(x + r.s * dx), DoubleToFloat(y + r.s * dy), DoubleToFloat(z + r.s * dz)};
}

TLine TLine::FromEndPoints(const TVec3& a, const TVec3& b) {
  const TVec3 d = b.Minus(a);
  return {a.x, a.y, a.z, d.x, d.y, d.z};
}

}  // namespace engine
