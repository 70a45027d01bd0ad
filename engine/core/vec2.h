// TVec2: a vector of two floats (screen and texture coordinates).
#pragma once

#include <string>

#include "engine/core/class_registry.h"
#include "engine/core/math_util.h"

namespace engine {

struct TVec2 {
  float x = 0;
  float y = 0;

  static const ClassInfo& StaticClass();

  // "x,y" in the float text form.
  std::string ToString() const;
  TVec2 copy() const { return *this; }
  float Length() const;
  // (x / L, y / L); the zero vector when the length is 0 or not a number.
  TVec2 Normalize() const;

  friend bool operator==(const TVec2&, const TVec2&) = default;
};

template <> struct FieldTypeOf<TVec2> { static constexpr FieldType value = FieldType::Vec2; };

// The maker: a missing (NaN) y takes x.
inline TVec2 Vec2(float x, float y = kMissing) {
  return {x, std::isnan(y) ? x : y};
}

}  // namespace engine
