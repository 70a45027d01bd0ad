// TMat3: a plain 3×3 holder, rows i, j, k as in TMat4 without w and t.
#pragma once

#include <string>

#include "engine/core/class_registry.h"

namespace engine {

struct TMat4;

//@lua class
struct TMat3 {
  //@lua field ix
  //@lua field iy
  //@lua field iz
  float ix = 0, iy = 0, iz = 0;
  //@lua field jx
  //@lua field jy
  //@lua field jz
  float jx = 0, jy = 0, jz = 0;
  //@lua field kx
  //@lua field ky
  //@lua field kz
  float kx = 0, ky = 0, kz = 0;

  static const ClassInfo& StaticClass();

  // "Mat4{\n", each row's three values each followed by "," and the row
  // ended by "\n", then "}\n" (the header reads Mat4 as for TMat4).
  std::string ToString() const;
  // Rows (i, 0), (j, 0), (k, 0), (0, 0, 0, 1).
  //@lua TMat4 ToMat4()
  TMat4 ToMat4() const;

  friend bool operator==(const TMat3&, const TMat3&) = default;
};

}  // namespace engine
