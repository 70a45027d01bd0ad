// TVec4: a vector of four floats; also an RGBA colour (x, y, z, w in 0 to 1)
// and a matrix row.
#pragma once

#include <cmath>
#include <string>

#include "engine/core/class_registry.h"
#include "engine/core/math_util.h"
#include "engine/core/vec3.h"

namespace engine {

//@lua class
struct TVec4 {
  //@lua field
  float x = 0;
  //@lua field
  float y = 0;
  //@lua field
  float z = 0;
  //@lua field
  float w = 0;

  static const ClassInfo& StaticClass();

  // "x,y,z,w" in the float text form.
  std::string ToString() const;
  // The cross product of the xyz parts, with w of this vector.
  TVec4 Cross(const TVec4& v) const {
    const TVec3 c = ToVec3().Cross(v.ToVec3());
    return {c.x, c.y, c.z, w};
  }
  TVec4 Copy() const { return *this; }
  float Dot(const TVec4& v) const {
    return static_cast<float>(double(x) * v.x + double(y) * v.y + double(z) * v.z + double(w) * v.w);
  }
  // Reads up to four comma-separated parts; a missing or blank part is 1.
  static TVec4 FromString(const std::string& text);
  TVec3 ToVec3() const { return {x, y, z}; }
  //@lua TVec3 xyz()
  TVec3 xyz() const { return {x, y, z}; }
  TVec4 Plus(const TVec4& v) const {
    return {F(double(x) + v.x), F(double(y) + v.y), F(double(z) + v.z), F(double(w) + v.w)};
  }
  TVec4 Times(const TVec4& v) const {
    return {F(double(x) * v.x), F(double(y) * v.y), F(double(z) * v.z), F(double(w) * v.w)};
  }
  float* Pointer() { return &x; }
  const float* Pointer() const { return &x; }

  friend bool operator==(const TVec4&, const TVec4&) = default;

 private:
  static float F(double v) { return static_cast<float>(v); }
};

// The maker: each missing (NaN) component takes the resolved one before it.
//@lua global TVec4 Vec4(float x, float y, float z, float w)
inline TVec4 Vec4(float x, float y = kMissing, float z = kMissing, float w = kMissing) {
  if (std::isnan(y)) y = x;
  if (std::isnan(z)) z = y;
  if (std::isnan(w)) w = z;
  return {x, y, z, w};
}

}  // namespace engine
