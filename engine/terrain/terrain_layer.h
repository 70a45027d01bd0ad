// TTerrainLayer: one of a terrain's five texture layers: a diffuse and a bump
// texture, their tint, scale and rotation, the mapping mode and the slope and
// height limits the terrain shader blends it by. Layer 0 is the base layer;
// layers 1 to 4 take their weights from the red, green, blue and alpha
// channels of the terrain's alpha map.
#pragma once

#include <vector>

#include "engine/core/class_registry.h"
#include "engine/core/vec4.h"
#include "engine/texture/texture.h"

namespace engine {

class TTerrainLayer : public Object {
  ENGINE_CLASS(TTerrainLayer)
 public:
  TVec4 color{1, 1, 1, 1};
  float scale = 1.0f;
  float rotation = 0;
  std::vector<Ref<TTexture>> texture = std::vector<Ref<TTexture>>(2);  // [0] diffuse, [1] bump
  int verticalMapping = 0;
  float minslope = 0;
  float maxslope = 90;
  float minheight = 0;
  float maxheight = 8388610.0f;  // not 8388608: above any reachable height
  int fit = 0;
  float blend = 1.0f;
};

}  // namespace engine
