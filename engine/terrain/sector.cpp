#include "engine/terrain/sector.h"

#include <algorithm>

#include "engine/terrain/terrain.h"

namespace engine {

const ClassInfo& TSector::StaticClass() {
  return DescribeClass<TSector, Object>("TSector");
}

void TSector::UpdateAABB() {
  if (!terrain) return;
  const TTerrain& t = *terrain;
  const float half = t.sectorsize / 2;
  aabb.x0 = center.x * t.scale.x - half;
  aabb.x1 = center.x * t.scale.x + half;
  aabb.z0 = center.z * t.scale.x - half;
  aabb.z1 = center.z * t.scale.x + half;
  // The lowest and highest stored sample of the sector's (64 + 1)², indices
  // clamped to the field as GetHeight clamps them; a terrain without a
  // height field reads as 0 everywhere. Converting only those two gives the
  // same bounds as converting every sample: the conversion is monotonic.
  std::uint16_t lo = 0, hi = 0;
  if (const std::uint16_t* samples = t.Samples(); samples && t.resolution > 0) {
    const int step = TTerrain::kSectorResolution, last = t.resolution - 1;
    const int x0 = std::clamp(px * step, 0, last), x1 = std::clamp(px * step + step, 0, last);
    const int y0 = std::clamp(py * step, 0, last), y1 = std::clamp(py * step + step, 0, last);
    lo = 65535;
    for (int y = y0; y <= y1; ++y) {
      const std::uint16_t* row = samples + static_cast<std::size_t>(y) * static_cast<std::size_t>(t.resolution);
      for (int x = x0; x <= x1; ++x) {
        lo = std::min(lo, row[x]);
        hi = std::max(hi, row[x]);
      }
    }
  }
  const float a = static_cast<float>(lo) / TTerrain::kFullHeight * t.scale.y;
  const float b = static_cast<float>(hi) / TTerrain::kFullHeight * t.scale.y;
  aabb.y0 = std::min(a, b);
  aabb.y1 = std::max(a, b);
  aabb.Update();
}

void TSector::GrowHeight(float y) {
  aabb.y0 = std::min(aabb.y0, y);
  aabb.y1 = std::max(aabb.y1, y);
  aabb.Update();
}

void TSector::ClearQueries(const Object* camera) {
  if (!camera) {
    activequeries.clear();
    lastqueries.clear();
    return;
  }
  activequeries.erase(camera);
  lastqueries.erase(camera);
}

}  // namespace engine
