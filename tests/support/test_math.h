// Comparing engine vectors and matrices in tests, component by component.
#pragma once

#include <gtest/gtest.h>

#include "engine/core/mat4.h"
#include "engine/core/vec3.h"

namespace test_support {

inline void ExpectNear(const engine::TVec3& a, const engine::TVec3& b, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol) << "x";
  EXPECT_NEAR(a.y, b.y, tol) << "y";
  EXPECT_NEAR(a.z, b.z, tol) << "z";
}

inline void ExpectNear(const engine::TMat4& a, const engine::TMat4& b, float tol = 1e-4f) {
  const auto x = a.ToArray(), y = b.ToArray();
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(x[i], y[i], tol) << "element " << i;
}

}  // namespace test_support
