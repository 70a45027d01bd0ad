/*
 * Defines TVec2's class registration, its "x,y" text form, and its length and normalisation, all
 * computed in double and rounded to float.
 */
#include "engine/core/vec2.h"

#include "engine/core/math_util.h"

namespace engine {

const ClassInfo& TVec2::StaticClass() {
  return DescribeValueClass<TVec2>("TVec2");
}

std::string TVec2::ToString() const { return FloatText(x) + "," + FloatText(y); }

float TVec2::Length() const { return static_cast<float>(std::sqrt(double(x) * x + double(y) * y)); }

TVec2 TVec2::Normalize() const {
  const float l = Length();
  // The zero and NaN checks make a zero vector and NaN input return (0,0).
  if (l == 0 || std::isnan(l)) return {};
  return {static_cast<float>(double(x) / l), static_cast<float>(double(y) / l)};
}

}  // namespace engine
