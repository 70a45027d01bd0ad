/*
 * Implements TQuat's conversions (Euler angles, angle-axis and average angular velocity) and its
 * interpolation. The arithmetic runs in double and each stored component is narrowed with
 * DoubleToFloat. Angles are in degrees through the SinDeg, CosDeg, ASinDeg and ATan2Deg helpers.
 * ToAngleAxis alone takes std::acos in radians and converts the result with kPi.
 */
#include "engine/core/quat.h"

#include <cmath>

#include "engine/core/math_util.h"

namespace engine {

const ClassInfo& TQuat::StaticClass() {
  return DescribeValueClass<TQuat>("TQuat");
}

TQuat EulerToQuat(double pitch, double yaw, double roll) {
  // Each angle is halved, and pitch and roll also change sign, before the sines and cosines are
  // taken.
  const double a = -pitch / 2, b = yaw / 2, c = -roll / 2;
  const double sx = SinDeg(a), cx = CosDeg(a);
  const double sy = SinDeg(b), cy = CosDeg(b);
  const double sz = SinDeg(c), cz = CosDeg(c);
  return {DoubleToFloat(cz * sx * cy - sz * cx * sy), DoubleToFloat(cz * cx * sy + sz * sx * cy),
          DoubleToFloat(sz * cx * cy + cz * sx * sy), DoubleToFloat(cz * cx * cy - sz * sx * sy)};
}

std::string TQuat::ToString() const {
  return "Quat(" + FloatText(x) + "," + FloatText(y) + "," + FloatText(z) + "," + FloatText(w) + ")";
}

TQuat TQuat::Cross(const TQuat& q) const {
  return {DoubleToFloat(double(y) * q.z - double(z) * q.y), DoubleToFloat(double(z) * q.x - double(x) * q.z),
          DoubleToFloat(double(x) * q.y - double(y) * q.x), w};
}

TVec3 TQuat::CalcAverageOmega(const TQuat& q, double dt) const {
  // The rotation that follows this one to reach q, taken the shorter way.
  const TQuat e0 = Inverse().Times(q);
  double ex = e0.x, ey = e0.y, ez = e0.z, ew = e0.w;
  // q and -q are the same rotation. Making w non-negative keeps the angle at 180 degrees or less.
  if (ew < 0) ex = -ex, ey = -ey, ez = -ez, ew = -ew;
  const double m = ex * ex + ey * ey + ez * ez + ew * ew;
  // A (near) zero quaternion gives zero velocity; the negated test also catches NaN.
  if (!(m >= 1e-10)) return {};
  const double s = std::sqrt(ex * ex + ey * ey + ez * ez);
  // A zero vector part means no rotation, and it would otherwise be the divisor below.
  if (!(s > 0)) return {};
  const double angle = 2.0 * ATan2Deg(s, ew);  // the same as 2·acos(ew / √m), without rounding trouble
  // Dividing by s makes the axis a unit vector scaled to angle/dt. For 90 degrees about y over dt
  // = 2, e0 is (0, 0.7071, 0, 0.7071): the angle is 90, f is 45 / 0.7071, and the y result is 45.
  const double f = angle / dt / s;
  return {DoubleToFloat(ex * f), DoubleToFloat(ey * f), DoubleToFloat(ez * f)};
}

int TQuat::ToAngleAxis(float& angle, TVec3& axis) const {
  // std::acos is not clamped. A w just above 1 gives NaN, the angle > 0 test then fails, and the
  // axis becomes zero.
  const double half = std::acos(double(w));
  angle = DoubleToFloat(2.0 * half * 180.0 / kPi);
  if (angle > 0) {
    const double f = 1.0 / std::sin(half);
    axis = {DoubleToFloat(x * f), DoubleToFloat(y * f), DoubleToFloat(z * f)};
  } else {
    axis = {};
  }
  return 0;
}

float TQuat::Yaw() const {
  const double qx = x, qy = y, qz = z, qw = w;
  return DoubleToFloat(ATan2Deg(2 * qy * qw - 2 * qz * qx, 1 - 2 * qy * qy - 2 * qx * qx));
}

float TQuat::Pitch() const {
  const double qx = x, qy = y, qz = z, qw = w;
  return DoubleToFloat(-ASinDeg(2 * qz * qy + 2 * qx * qw));
}

float TQuat::Roll() const {
  const double qx = x, qy = y, qz = z, qw = w;
  return DoubleToFloat(-ATan2Deg(2 * qz * qw - 2 * qy * qx, 1 - 2 * qz * qz - 2 * qx * qx));
}

TVec3 TQuat::ToEuler() const {
  const double qx = x, qy = y, qz = z, qw = w;
  double s = 2 * qz * qy + 2 * qx * qw;
  // Rounding can push s slightly past ±1; clamping keeps the arc sine from giving NaN.
  s = s < -1 ? -1 : (s > 1 ? 1 : s);
  return {DoubleToFloat(-ASinDeg(s)), Yaw(), Roll()};
}

TQuat TQuat::Slerp(const TQuat& q, float t) const {
  const float c = Dot(q);
  const double ac = std::fabs(double(c));
  double wa, wb;
  // At |dot| of 1 or more, sin(theta) would be 0, so plain linear weights are used instead.
  if (ac >= 1) {
    wa = 1.0 - t;
    wb = t;
  } else {
    const double theta = std::acos(ac);
    const double st = std::sin(theta);
    wa = std::sin((1.0 - t) * theta) / st;
    wb = std::sin(t * theta) / st;
  }
  // A negative dot means q lies the long way round. Negating its weight turns toward -q, the same
  // rotation.
  if (c < 0) wb = -wb;
  return {DoubleToFloat(x * wa + q.x * wb), DoubleToFloat(y * wa + q.y * wb), DoubleToFloat(z * wa + q.z * wb),
          DoubleToFloat(w * wa + q.w * wb)};
}

TQuat TQuat::Normalize() const {
  const double f = 1.0 / std::sqrt(double(x) * x + double(y) * y + double(z) * z + double(w) * w);
  return {DoubleToFloat(x * f), DoubleToFloat(y * f), DoubleToFloat(z * f), DoubleToFloat(w * f)};
}

TQuat TQuat::FromAngleAxis(float angle, const TVec3& axis) {
  // The angle is halved in double before the sine and cosine are taken.
  const double s = SinDeg(angle / 2.0), c = CosDeg(angle / 2.0);
  return {DoubleToFloat(axis.x * s), DoubleToFloat(axis.y * s), DoubleToFloat(axis.z * s), DoubleToFloat(c)};
}

}  // namespace engine
