// TVec2: a vector of two floats (screen and texture coordinates).
#pragma once

#include <string>

#include "engine/core/class_registry.h"
#include "engine/core/math_util.h"

namespace engine {

//@lua class
struct TVec2 {
  //@lua field
  float x = 0;
  //@lua field
  float y = 0;

  static const ClassInfo& StaticClass();

  // "x,y" in the float text form.
  std::string ToString() const;
  TVec2 copy() const { return *this; }
  //@lua float Length()
  float Length() const;
  // (x / L, y / L); the zero vector when the length is 0 or not a number.
  //@lua TVec2 Normalize()
  TVec2 Normalize() const;

  friend bool operator==(const TVec2&, const TVec2&) = default;
};

// The maker: a missing (NaN) y takes x.
//@lua global TVec2 Vec2(float x, float y)
inline TVec2 Vec2(float x, float y = kMissing) {
  return {x, std::isnan(y) ? x : y};
}

}  // namespace engine
