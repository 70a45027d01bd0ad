// TFace: one face of a convex solid, a plane facing outward plus the indices
// of its vertices in the solid's vertex array, in winding order.
#pragma once

#include <span>
#include <vector>

#include "engine/core/plane.h"
#include "engine/core/vec3.h"

namespace engine {

struct TFace : TPlane {
  std::vector<int> indices;

  // The plane negated and the winding reversed.
  void Invert();
  int ContainsVertex(int index) const;
  // Re-fits the plane through the first three vertices (right-hand rule,
  // through the second), then flips it once if a vertex of the solid outside
  // the face lies more than 0.001 in front. A face with fewer than three
  // indices, or whose first three lie outside the array, is left as it is.
  void Update(std::span<const TVec3> vertices);

  friend bool operator==(const TFace&, const TFace&) = default;
};

}  // namespace engine
