/*
 * Registers TMat3 as a value class, prints it row by row and widens it to a TMat4 whose w column
 * and translation are zero, with tw set to 1.
 */
#include "engine/core/mat3.h"

#include "engine/core/mat4.h"
#include "engine/core/math_util.h"

namespace engine {

const ClassInfo& TMat3::StaticClass() {
  return DescribeValueClass<TMat3>("TMat3");
}

std::string TMat3::ToString() const {
  const float v[9] = {ix, iy, iz, jx, jy, jz, kx, ky, kz};
  std::string s = "Mat4{\n";
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) s += FloatText(v[r * 3 + c]) + ",";
    s += "\n";
  }
  return s + "}\n";
}

// Each row of three values is followed by a 0 in its w place, so the result has no translation.
TMat4 TMat3::ToMat4() const { return {ix, iy, iz, 0, jx, jy, jz, 0, kx, ky, kz, 0, 0, 0, 0, 1}; }

}  // namespace engine
