#include "engine/terrain/sector.h"

#include <algorithm>

#include "engine/terrain/terrain.h"

namespace engine {

const ClassInfo& TSector::StaticClass() {
  return DescribeClass<TSector, Object>("TSector", [](ClassBuilder<TSector>& b) {
    b.Field<&TSector::px>("px");
    b.Field<&TSector::py>("py");
    b.Field<&TSector::offset>("offset");
    b.Field<&TSector::center>("center");
    b.Field<&TSector::aabb>("aabb");
    b.Field<&TSector::renderTicks>("renderTicks");
    b.Field<&TSector::dist>("dist");
    b.Field<&TSector::counthiddentiles>("counthiddentiles");
  });
}

void TSector::UpdateAABB() {
  if (!terrain) return;
  const TTerrain& t = *terrain;
  const float half = t.sectorsize / 2;
  aabb.x0 = center.x * t.scale.x - half;
  aabb.x1 = center.x * t.scale.x + half;
  aabb.z0 = center.z * t.scale.x - half;
  aabb.z1 = center.z * t.scale.x + half;
  const int step = TTerrain::kSectorResolution;
  for (int i = 0; i <= step; ++i)
    for (int j = 0; j <= step; ++j) {
      const float y = t.GetHeight(i + px * step, j + py * step) * t.scale.y;
      if (i == 0 && j == 0) {
        aabb.y0 = aabb.y1 = y;
      } else {
        aabb.y0 = std::min(aabb.y0, y);
        aabb.y1 = std::max(aabb.y1, y);
      }
    }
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
