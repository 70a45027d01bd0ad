/*
 * Answers SceneViewer's view-volume tests from its convex Frustum and keeps the scene-graph debug
 * switch in a heap object that is never freed.
 */
#include "engine/scene/scene_viewer.h"

#include <cmath>

namespace engine {

namespace {

struct DebugState {
  bool debugSceneGraph = false;
};
DebugState& DebugS() {
  static auto* s = new DebugState;
  return *s;
}

// Bits 0, 1 and 2 of c pick the high x, y and z; for example c = 5 gives (x1, y0, z1).
TVec3 Corner(const TAABB& b, int c) { return {c & 1 ? b.x1 : b.x0, c & 2 ? b.y1 : b.y0, c & 4 ? b.z1 : b.z0}; }

}  // namespace

int SceneViewer::CullsAABB(const TAABB& box) { return Frustum().IntersectsAABB(box) ? 0 : 1; }

int SceneViewer::CullsPoint(const TVec3& centre, float radius) {
  for (const TFace& f : Frustum().face) {
    // Dividing by the normal's length lets the faces be unnormalised; a face whose normal has zero
    // length is skipped.
    const double len = std::sqrt(double(f.nx) * f.nx + double(f.ny) * f.ny + double(f.nz) * f.nz);
    if (len > 0 && f.DistanceToPoint(centre) / len > radius) return 1;
  }
  return 0;
}

int SceneViewer::CountAABBPointsInFrustum(const TAABB& box) {
  const TSolid& f = Frustum();
  int n = 0;
  for (int c = 0; c < 8; ++c) n += f.IntersectsPoint(Corner(box, c), 0);
  return n;
}

namespace scene {

bool DebugSceneGraph() { return DebugS().debugSceneGraph; }
void SetDebugSceneGraph(bool on) { DebugS().debugSceneGraph = on; }

}  // namespace scene

}  // namespace engine
