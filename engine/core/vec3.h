// TVec3: the engine's vector of three floats. It carries positions,
// directions, scales, velocities and Euler rotations (x pitch, y yaw, z roll,
// in degrees). Arithmetic runs in double and is rounded to float when stored.
#pragma once

#include <cmath>
#include <string>

#include "engine/core/class_registry.h"
#include "engine/core/math_util.h"
#include "engine/core/vec2.h"

namespace engine {

struct TVec4;
struct TQuat;
struct TMat4;

//@lua class rename=Vec3
struct TVec3 {
  //@lua field
  float x = 0;
  //@lua field
  float y = 0;
  //@lua field
  float z = 0;

  static const ClassInfo& StaticClass();

  // "x,y,z" in the float text form.
  std::string ToString() const;
  // -1 as soon as a component (x, then y, then z) is smaller than the
  // other's; else 1 when any is greater; 0 when all are equal.
  int Compare(const TVec3& o) const;
  //@lua TVec3 Copy()
  TVec3 Copy() const { return *this; }
  //@lua TVec2 xy()
  TVec2 xy() const { return {x, y}; }
  //@lua TVec2 xz()
  TVec2 xz() const { return {x, z}; }
  //@lua TVec2 zy()
  TVec2 zy() const { return {z, y}; }
  // A rotation whose k axis points along this vector (TMat4::FromDir, axis 3).
  //@lua TMat4 ToMat4()
  TMat4 ToMat4() const;
  //@lua TVec4 ToVec4()
  TVec4 ToVec4() const;
  std::string ToField() const { return ToString(); }
  // Reads "x,y,z"; anything but three comma-separated parts raises
  // "Format error". Returns this vector.
  TVec3& FromField(const std::string& text);
  // 1, 2 or 3 for the axis of the largest absolute component; ties go to y.
  int GetMainAxis() const;
  float* Pointer() { return &x; }
  const float* Pointer() const { return &x; }

  //@lua float Length()
  float Length() const { return static_cast<float>(std::sqrt(double(x) * x + double(y) * y + double(z) * z)); }
  //@lua float Dot(TVec3& v)
  float Dot(const TVec3& v) const { return static_cast<float>(double(x) * v.x + double(y) * v.y + double(z) * v.z); }
  //@lua TVec3 Inverse()
  TVec3 Inverse() const { return {-x, -y, -z}; }
  TVec3 Reciprocal() const;
  // This divided by its length (rounded to float); the zero vector when the
  // length is 0 or not a number.
  TVec3 Normalize() const;
  // The same into out; a zero or NaN length returns a zero vector and leaves
  // out untouched. out may be this vector.
  //@lua TVec3 Normalize(TVec3* out) = out ? self->Normalize(*out) : self->Normalize()
  TVec3 Normalize(TVec3& out) const;
  //@lua TVec3 Scale(float f)
  TVec3 Scale(float f) const { return {F(double(f) * x), F(double(f) * y), F(double(f) * z)}; }
  float DistanceTo(const TVec3& v) const;
  TVec3 Plus(const TVec3& v) const { return {F(double(x) + v.x), F(double(y) + v.y), F(double(z) + v.z)}; }
  TVec3 Minus(const TVec3& v) const { return {F(double(x) - v.x), F(double(y) - v.y), F(double(z) - v.z)}; }
  TVec3 Times(const TVec3& v) const { return {F(double(x) * v.x), F(double(y) * v.y), F(double(z) * v.z)}; }
  TVec3 DividedBy(const TVec3& v) const { return {F(double(x) / v.x), F(double(y) / v.y), F(double(z) / v.z)}; }
  TVec3 Cross(const TVec3& v) const {
    return {F(double(y) * v.z - double(z) * v.y), F(double(z) * v.x - double(x) * v.z),
            F(double(x) * v.y - double(y) * v.x)};
  }
  // this * (1 - t) + v * t.
  TVec3 Blend(const TVec3& v, float t) const {
    const double u = 1.0 - t;
    return {F(x * u + double(v.x) * t), F(y * u + double(v.y) * t), F(z * u + double(v.z) * t)};
  }
  // The rotation of these Euler angles. First wraps each component in place
  // to its remainder after division by 360 (sign of the dividend).
  TQuat ToQuat();
  static TVec3 FromQuat(const TQuat& q);
  int IsNull(float f) const { return x == f && y == f && z == f ? 1 : 0; }

  TVec3 operator+(const TVec3& v) const { return Plus(v); }
  TVec3 operator-(const TVec3& v) const { return Minus(v); }
  TVec3 operator-() const { return Inverse(); }
  TVec3 operator*(float f) const { return Scale(f); }
  friend bool operator==(const TVec3&, const TVec3&) = default;

 private:
  static float F(double v) { return static_cast<float>(v); }
};

// The maker: a missing (NaN) y takes x, then a missing z the resolved y.
//@lua global TVec3 Vec3(float x, float y, float z)
inline TVec3 Vec3(float x, float y = kMissing, float z = kMissing) {
  if (std::isnan(y)) y = x;
  if (std::isnan(z)) z = y;
  return {x, y, z};
}

// True when no component is infinite or NaN.
inline bool IsFinite(const TVec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

inline float PointDistanceSquared(const TVec3& a, const TVec3& b) {
  const double dx = double(a.x) - b.x, dy = double(a.y) - b.y, dz = double(a.z) - b.z;
  return static_cast<float>(dx * dx + dy * dy + dz * dz);
}
//@lua global float PointDistance(TVec3& a, TVec3& b)
inline float PointDistance(const TVec3& a, const TVec3& b) {
  const double dx = double(a.x) - b.x, dy = double(a.y) - b.y, dz = double(a.z) - b.z;
  return static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
}
//@lua global float Dot(TVec3& a, TVec3& b)
inline float Dot(const TVec3& a, const TVec3& b) { return a.Dot(b); }
//@lua global TVec3 Normalize(TVec3& v)
inline TVec3 Normalize(const TVec3& v) { return v.Normalize(); }
//@lua global TVec3 Cross(TVec3& a, TVec3& b)
inline TVec3 Cross(const TVec3& a, const TVec3& b) { return a.Cross(b); }

}  // namespace engine
