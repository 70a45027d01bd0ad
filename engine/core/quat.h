// TQuat: a rotation quaternion (x, y, z vector part, w scalar part). A new
// quaternion is the identity. Products are Hamilton products, and a·b turns
// by a first, then by b, like the row-vector matrices of the same rotations.
#pragma once

#include <string>

#include "engine/core/class_registry.h"
#include "engine/core/vec3.h"

namespace engine {

struct TQuat {
  float x = 0;
  float y = 0;
  float z = 0;
  float w = 1;

  static const ClassInfo& StaticClass();

  // "Quat(x,y,z,w)" in the float text form.
  std::string ToString() const;
  // The cross product of the vector parts, with w of this quaternion.
  TQuat Cross(const TQuat& q) const;
  // 1 for the identity (0, 0, 0, 1).
  int IsNull() const { return x == 0 && y == 0 && z == 0 && w == 1 ? 1 : 0; }
  float Dot(const TQuat& q) const {
    return static_cast<float>(double(x) * q.x + double(y) * q.y + double(z) * q.z + double(w) * q.w);
  }
  TQuat Copy() const { return *this; }
  // The conjugate, not divided by the squared length.
  TQuat Inverse() const { return {-x, -y, -z, w}; }
  // The average angular velocity (degrees per unit of dt) that turns this
  // rotation into q in the time dt, the shorter way round.
  TVec3 CalcAverageOmega(const TQuat& q, double dt) const;
  // angle := 2·acos(w); axis := (x, y, z) / sin(acos(w)) when the angle is
  // above 0, else (0, 0, 0). Returns 0.
  int ToAngleAxis(float& angle, TVec3& axis) const;
  float Yaw() const;
  // Not clamped: beyond ±1 the arc sine gives NaN.
  float Pitch() const;
  float Roll() const;
  // (pitch, yaw, roll) in degrees; the pitch argument is clamped.
  TVec3 ToEuler() const;
  // The Hamilton product this·q.
  TQuat Times(const TQuat& q) const {
    const double ax = x, ay = y, az = z, aw = w;
    return {static_cast<float>(aw * q.x + ax * q.w + ay * q.z - az * q.y),
            static_cast<float>(aw * q.y + ay * q.w + az * q.x - ax * q.z),
            static_cast<float>(aw * q.z + az * q.w + ax * q.y - ay * q.x),
            static_cast<float>(aw * q.w - ax * q.x - ay * q.y - az * q.z)};
  }
  // Spherical interpolation from this (t = 0) to q (t = 1), the shorter way;
  // the result is not normalised.
  TQuat Slerp(const TQuat& q, float t) const;
  // All four components divided by the length; no zero test.
  TQuat Normalize() const;
  // (axis·sin(angle/2), cos(angle/2)); the axis is used as given.
  static TQuat FromAngleAxis(float angle, const TVec3& axis);
  // v.ToQuat(): wraps v's components in place first.
  static TQuat FromEuler(TVec3& v) { return v.ToQuat(); }

  friend bool operator==(const TQuat&, const TQuat&) = default;
};

template <> struct FieldTypeOf<TQuat> { static constexpr FieldType value = FieldType::Quat; };

// The maker: fields as given.
inline TQuat Quat(float x, float y, float z, float w) { return {x, y, z, w}; }

// The quaternion of Euler angles (pitch, yaw, roll) in degrees, without
// wrapping them: the product Z·X·Y of the roll, pitch and yaw quaternions.
TQuat EulerToQuat(double pitch, double yaw, double roll);

}  // namespace engine
