#include "engine/terrain/vegetation_layer.h"

#include <algorithm>
#include <cmath>

namespace engine {

const ClassInfo& TVegetationObject::StaticClass() {
  return DescribeClass<TVegetationObject, Object>(
      "TVegetationObject", [](ClassBuilder<TVegetationObject>& b) { b.Field<&TVegetationObject::surface>("surface"); });
}

const ClassInfo& TVegetationLayer::StaticClass() {
  return DescribeClass<TVegetationLayer, Object>("TVegetationLayer", [](ClassBuilder<TVegetationLayer>& b) {
    b.Field<&TVegetationLayer::body>("body");
    b.Field<&TVegetationLayer::shape>("shape");
    b.Field<&TVegetationLayer::collisiontype>("collisiontype");
    b.Field<&TVegetationLayer::aabb>("aabb");
    b.Field<&TVegetationLayer::lodDistance>("lodDistance");
    b.Field<&TVegetationLayer::vegetationobject>("vegetationobject");
    b.Field<&TVegetationLayer::lodcount>("lodcount");
    b.Field<&TVegetationLayer::radius>("radius");
    b.Field<&TVegetationLayer::billboarddrawqueuecount>("billboarddrawqueuecount");
    b.Field<&TVegetationLayer::castshadows>("castshadows");
    b.Field<&TVegetationLayer::density>("density");
    b.Field<&TVegetationLayer::viewrange>("viewrange");
    b.Field<&TVegetationLayer::randomscale>("randomscale");
    b.Field<&TVegetationLayer::randomtilt>("randomtilt");
    b.Field<&TVegetationLayer::aligntoterrain>("aligntoterrain");
    b.Field<&TVegetationLayer::index>("index");
    b.Field<&TVegetationLayer::randomrotation>("randomrotation");
    b.Field<&TVegetationLayer::minslope>("minslope");
    b.Field<&TVegetationLayer::maxslope>("maxslope");
    b.Field<&TVegetationLayer::minheight>("minheight");
    b.Field<&TVegetationLayer::maxheight>("maxheight");
    b.Field<&TVegetationLayer::usebillboards>("usebillboards");
    b.Field<&TVegetationLayer::scene>("scene");
    b.Field<&TVegetationLayer::path>("path");
  });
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
