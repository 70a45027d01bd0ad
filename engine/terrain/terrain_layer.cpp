/*
 * Registers TTerrainLayer with the class registry as a subclass of Object.
 */
#include "engine/terrain/terrain_layer.h"

namespace engine {

const ClassInfo& TTerrainLayer::StaticClass() {
  return DescribeClass<TTerrainLayer, Object>("TTerrainLayer");
}

}  // namespace engine
