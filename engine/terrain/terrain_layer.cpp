#include "engine/terrain/terrain_layer.h"

namespace engine {

const ClassInfo& TTerrainLayer::StaticClass() {
  return DescribeClass<TTerrainLayer, Object>("TTerrainLayer", [](ClassBuilder<TTerrainLayer>& b) {
    b.Field<&TTerrainLayer::color>("color");
    b.Field<&TTerrainLayer::scale>("scale");
    b.Field<&TTerrainLayer::rotation>("rotation");
    b.Field<&TTerrainLayer::texture>("texture");
    b.Field<&TTerrainLayer::verticalMapping>("verticalMapping");
    b.Field<&TTerrainLayer::minslope>("minslope");
    b.Field<&TTerrainLayer::maxslope>("maxslope");
    b.Field<&TTerrainLayer::minheight>("minheight");
    b.Field<&TTerrainLayer::maxheight>("maxheight");
    b.Field<&TTerrainLayer::fit>("fit");
    b.Field<&TTerrainLayer::blend>("blend");
  });
}

}  // namespace engine
