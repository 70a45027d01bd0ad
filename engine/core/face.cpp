#include "engine/core/face.h"

#include <algorithm>

namespace engine {

void TFace::Invert() {
  TPlane::Invert();
  std::reverse(indices.begin(), indices.end());
}

int TFace::ContainsVertex(int index) const {
  return std::find(indices.begin(), indices.end(), index) != indices.end() ? 1 : 0;
}

void TFace::Update(std::span<const TVec3> vertices) {
  // A face whose first three indices name no vertices keeps its plane.
  const auto valid = [&vertices](int i) { return i >= 0 && static_cast<std::size_t>(i) < vertices.size(); };
  if (indices.size() < 3 || !valid(indices[0]) || !valid(indices[1]) || !valid(indices[2])) return;
  static_cast<TPlane&>(*this) =
      TPlane::FromTriangle(vertices[indices[0]], vertices[indices[1]], vertices[indices[2]]);
  // Outward: no other vertex of the (convex) solid may lie in front.
  for (int v = 0; v < static_cast<int>(vertices.size()); ++v) {
    if (ContainsVertex(v)) continue;
    if (DistanceToPoint(vertices[v]) > 0.001) {
      Invert();
      break;
    }
  }
}

}  // namespace engine
