/*
 * Keeps two running vertex totals, chosen by a shadow-pass flag, and returns either one as whole
 * triangles, clearing the total it reads.
 */
#include "engine/render/triangle_counters.h"

#include <climits>

namespace engine::render::triangles {
namespace {
long long gCount[2] = {0, 0};
bool gShadowPass = false;
}  // namespace

void Add(long long vertices) noexcept { gCount[gShadowPass ? kShadow : kView] += vertices; }
void SetShadowPass(bool on) noexcept { gShadowPass = on; }
bool ShadowPass() noexcept { return gShadowPass; }

int Take(int mode) noexcept {
  if (mode != kView && mode != kShadow) return 0;
  const long long tris = gCount[mode] / 3;
  gCount[mode] = 0;
  // Example: 10 vertices give 3 triangles. A total above INT_MAX triangles is clamped to INT_MAX.
  return tris > INT_MAX ? INT_MAX : static_cast<int>(tris);
}

}  // namespace engine::render::triangles
