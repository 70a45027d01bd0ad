/*
 * Defines the out-of-line TVec3 methods: text conversion both ways, the main-axis test, reciprocal
 * and normalisation, and conversion to and from matrices, 4-vectors and quaternions. Arithmetic
 * runs in double and is stored as float. ToQuat changes the vector itself before converting.
 */
#include "engine/core/vec3.h"

#include <cmath>

#include "engine/core/error.h"
#include "engine/core/mat4.h"
#include "engine/core/quat.h"
#include "engine/core/vec4.h"

namespace engine {

const ClassInfo& TVec3::StaticClass() {
  return DescribeValueClass<TVec3>("TVec3");
}

std::string TVec3::ToString() const { return FloatText(x) + "," + FloatText(y) + "," + FloatText(z); }

int TVec3::Compare(const TVec3& o) const {
  if (x < o.x || y < o.y || z < o.z) return -1;
  if (x > o.x || y > o.y || z > o.z) return 1;
  return 0;
}

TMat4 TVec3::ToMat4() const { return TMat4::FromDir(*this, 3); }

TVec4 TVec3::ToVec4() const { return {x, y, z, 1}; }

// n counts commas and picks the part that receives each character. A third comma raises at once,
// and fewer than two raise afterwards. Example: "1,2,3" fills three parts, while "1,2" raises.
TVec3& TVec3::FromField(const std::string& text) {
  std::string parts[3];
  int n = 0;
  for (char ch : text) {
    if (ch == ',') {
      if (++n > 2) RuntimeError("Format error");
    } else {
      parts[n] += ch;
    }
  }
  if (n != 2) RuntimeError("Format error");
  x = TextFloat(parts[0]);
  y = TextFloat(parts[1]);
  z = TextFloat(parts[2]);
  return *this;
}

// A tie between x and z goes to z: (2,1,2) returns 3. Example: (3,-5,1) returns 2.
int TVec3::GetMainAxis() const {
  const float ax = std::fabs(x), ay = std::fabs(y), az = std::fabs(z);
  if (ax > ay && az < ax) return 1;
  if (ax <= ay && az <= ay) return 2;
  return 3;
}

// A zero component gives an infinite result, from the IEEE division by zero.
TVec3 TVec3::Reciprocal() const {
  return {static_cast<float>(1.0 / x), static_cast<float>(1.0 / y), static_cast<float>(1.0 / z)};
}

TVec3 TVec3::Normalize() const {
  TVec3 out;
  return Normalize(out);
}

TVec3 TVec3::Normalize(TVec3& out) const {
  const float l = Length();
  if (l == 0 || std::isnan(l)) return {};
  out = {static_cast<float>(double(x) / l), static_cast<float>(double(y) / l), static_cast<float>(double(z) / l)};
  return out;
}

float TVec3::DistanceTo(const TVec3& v) const { return PointDistance(*this, v); }

// fmod keeps the dividend's sign: -370 becomes -10, and 725 becomes 5.
TQuat TVec3::ToQuat() {
  x = static_cast<float>(std::fmod(double(x), 360.0));
  y = static_cast<float>(std::fmod(double(y), 360.0));
  z = static_cast<float>(std::fmod(double(z), 360.0));
  return EulerToQuat(x, y, z);
}

TVec3 TVec3::FromQuat(const TQuat& q) { return q.ToEuler(); }

}  // namespace engine
