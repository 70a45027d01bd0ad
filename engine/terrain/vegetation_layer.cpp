#include "engine/terrain/vegetation_layer.h"

#include <algorithm>
#include <cmath>

namespace engine {

const ClassInfo& TVegetationObject::StaticClass() {
  return DescribeClass<TVegetationObject, Object>(
      "TVegetationObject");
}

const ClassInfo& TVegetationLayer::StaticClass() {
  return DescribeClass<TVegetationLayer, Object>("TVegetationLayer");
}

int TVegetationLayer::CastsShadows(int shadowMode) const {
  if (castshadows <= 0) return 0;
  if (shadowMode == 0) return castshadows >= 2 ? 1 : 0;
  return 1;
}

int TVegetationLayer::LevelAt(float d) const {
  if (lodcount <= 0) return 0;
  const int last = std::min(lodcount, kMaxLevels) - 1;
  // NaN and negative quotients fall to level 0; anything beyond the last
  // level (an infinite quotient from a level distance of 0 included) is the
  // last level.
  const double q = double(d) / lodDistance;
  if (!(q >= 0)) return 0;
  if (!(q < last)) return last;
  return std::min(static_cast<int>(std::floor(q)), last);
}

void TVegetationLayer::FreeBody() {
  if (Ref<TBody> b = std::move(body)) b->Free();
}

}  // namespace engine
