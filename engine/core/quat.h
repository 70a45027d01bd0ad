// TQuat: a rotation quaternion (x, y, z vector part, w scalar part). A new
// quaternion is the identity. Products are Hamilton products, and a·b turns
// by a first, then by b, like the row-vector matrices of the same rotations.
#pragma once

#include <string>

#include "engine/core/class_registry.h"
#include "engine/core/vec3.h"

namespace engine {

//@lua class
struct TQuat {
  //@lua field
  float x = 0;
  //@lua field
  float y = 0;
  //@lua field
  float z = 0;
  //@lua field
  float w = 1;

  static const ClassInfo& StaticClass();

  // "Quat(x,y,z,w)" in the float text form.
  std::string ToString() const;
  // The cross product of the vector parts, with w of this quaternion.
  //@lua TQuat Cross(TQuat& q)
  TQuat Cross(const TQuat& q) const;
  // 1 for the identity (0, 0, 0, 1).
  //@lua int IsNull()
  int IsNull() const { return x == 0 && y == 0 && z == 0 && w == 1 ? 1 : 0; }
  //@lua float Dot(TQuat& q)
  float Dot(const TQuat& q) const {
    return static_cast<float>(double(x) * q.x + double(y) * q.y + double(z) * q.z + double(w) * q.w);
  }
  //@lua TQuat Copy()
  TQuat Copy() const { return *this; }
  // The conjugate, not divided by the squared length.
  //@lua TQuat Inverse()
  TQuat Inverse() const { return {-x, -y, -z, w}; }
  // The average angular velocity (degrees per unit of dt) that turns this
  // rotation into q in the time dt, the shorter way round.
  //@lua TVec3 CalcAverageOmega(TQuat& q, double dt)
  TVec3 CalcAverageOmega(const TQuat& q, double dt) const;
  // angle := 2·acos(w); axis := (x, y, z) / sin(acos(w)) when the angle is
  // above 0, else (0, 0, 0). Returns 0.
  int ToAngleAxis(float& angle, TVec3& axis) const;
  //@lua float Yaw()
  float Yaw() const;
  // Not clamped: beyond ±1 the arc sine gives NaN.
  //@lua float Pitch()
  float Pitch() const;
  //@lua float Roll()
  float Roll() const;
  // (pitch, yaw, roll) in degrees; the pitch argument is clamped.
  //@lua TVec3 ToEuler(TVec3* out) = out ? (*out = self->ToEuler()) : self->ToEuler()
  TVec3 ToEuler() const;
  // The Hamilton product this·q.
  //@lua TQuat Times(TQuat& q)
  TQuat Times(const TQuat& q) const {
    const double ax = x, ay = y, az = z, aw = w;
    return {static_cast<float>(aw * q.x + ax * q.w + ay * q.z - az * q.y),
            static_cast<float>(aw * q.y + ay * q.w + az * q.x - ax * q.z),
            static_cast<float>(aw * q.z + az * q.w + ax * q.y - ay * q.x),
            static_cast<float>(aw * q.w - ax * q.x - ay * q.y - az * q.z)};
  }
  // Spherical interpolation from this (t = 0) to q (t = 1), the shorter way;
  // the result is not normalised.
  //@lua TQuat Slerp(TQuat& q, float t, TQuat* out) = out ? (*out = self->Slerp(q, t)) : self->Slerp(q, t)
  TQuat Slerp(const TQuat& q, float t) const;
  // All four components divided by the length; no zero test.
  //@lua TQuat Normalize()
  TQuat Normalize() const;
  // (axis·sin(angle/2), cos(angle/2)); the axis is used as given.
  static TQuat FromAngleAxis(float angle, const TVec3& axis);
  // v.ToQuat(): wraps v's components in place first.
  static TQuat FromEuler(TVec3& v) { return v.ToQuat(); }

  friend bool operator==(const TQuat&, const TQuat&) = default;
};

// The maker: fields as given.
//@lua global TQuat Quat(float x, float y, float z, float w)
inline TQuat Quat(float x, float y, float z, float w) { return {x, y, z, w}; }

// The quaternion of Euler angles (pitch, yaw, roll) in degrees, without
// wrapping them: the product Z·X·Y of the roll, pitch and yaw quaternions.
TQuat EulerToQuat(double pitch, double yaw, double roll);

}  // namespace engine
