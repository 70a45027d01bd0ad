// Shared helpers of the math tests: readable failure output and comparisons
// within a tolerance.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "engine/core/aabb.h"
#include "engine/core/mat4.h"
#include "engine/core/quat.h"
#include "engine/core/vec3.h"

namespace engine {
// These overloads sit in namespace engine so that googletest finds them by argument-dependent
// lookup and prints failing values through ToString.
inline void PrintTo(const TVec2& v, std::ostream* os) { *os << v.ToString(); }
inline void PrintTo(const TVec3& v, std::ostream* os) { *os << v.ToString(); }
inline void PrintTo(const TVec4& v, std::ostream* os) { *os << v.ToString(); }
inline void PrintTo(const TQuat& q, std::ostream* os) { *os << q.ToString(); }
inline void PrintTo(const TPlane& p, std::ostream* os) { *os << p.ToString(); }
inline void PrintTo(const TMat4& m, std::ostream* os) { *os << m.ToString(); }
inline void PrintTo(const TAABB& b, std::ostream* os) { *os << b.ToString(); }
}  // namespace engine

namespace mathtest {

// Compares n floats element by element in double. The negated `<=` form makes any NaN fail, and
// the message names the first bad index.
inline testing::AssertionResult Near(const float* a, const float* b, int n, double tol) {
  for (int i = 0; i < n; ++i)
    if (!(std::fabs(double(a[i]) - b[i]) <= tol))
      return testing::AssertionFailure() << "element " << i << ": " << a[i] << " vs " << b[i];
  return testing::AssertionSuccess();
}

inline testing::AssertionResult VecNear(const engine::TVec3& a, const engine::TVec3& b, double tol = 1e-5) {
  const float x[3] = {a.x, a.y, a.z}, y[3] = {b.x, b.y, b.z};
  auto r = Near(x, y, 3, tol);
  // On failure both whole vectors are added to the message. On success the result passes through
  // unchanged.
  return r ? r : r << " (" << a.ToString() << " vs " << b.ToString() << ")";
}

inline testing::AssertionResult QuatNear(const engine::TQuat& a, const engine::TQuat& b, double tol = 1e-5) {
  const float x[4] = {a.x, a.y, a.z, a.w}, y[4] = {b.x, b.y, b.z, b.w};
  auto r = Near(x, y, 4, tol);
  return r ? r : r << " (" << a.ToString() << " vs " << b.ToString() << ")";
}

// The same rotation: q or -q.
inline testing::AssertionResult SameRotation(const engine::TQuat& a, const engine::TQuat& b, double tol = 1e-5) {
  // q and -q are the same rotation, so either sign passes. When both fail, the message comes from
  // the negated attempt.
  if (QuatNear(a, b, tol)) return testing::AssertionSuccess();
  return QuatNear(a, engine::TQuat{-b.x, -b.y, -b.z, -b.w}, tol);
}

inline testing::AssertionResult MatNear(const engine::TMat4& a, const engine::TMat4& b, double tol = 1e-5) {
  // Compares the sixteen values in ToArray order, so an element index in a failure is the memory
  // index.
  auto r = Near(a.ToArray().data(), b.ToArray().data(), 16, tol);
  return r ? r : r << "\n" << a.ToString() << "vs\n" << b.ToString();
}

// The box between two corners.
inline engine::TAABB Box(float x0, float y0, float z0, float x1, float y1, float z1) {
  // The corners go in as minimum, then maximum. Centre, size and radius are ready at once, as the
  // AABB tests read them without calling Update.
  return engine::TAABB::FromCorners(x0, y0, z0, x1, y1, z1);
}

// The rotation of Euler angles in degrees.
inline engine::TQuat EulerQuat(float pitch, float yaw, float roll) {
  // Pitch, yaw and roll fill x, y and z in that order before ToQuat.
  engine::TVec3 v{pitch, yaw, roll};
  return v.ToQuat();
}

}  // namespace mathtest
