// TBatch: the instances of one surface collected for drawing. Every surface
// makes one empty batch when it is made and keeps it; the renderer fills it
// while culling and draws it through the surface's DrawBegin (or
// ShadowBegin), DrawMid per instance or one instanced call, and DrawEnd.
#pragma once

#include <vector>

#include "engine/core/class_registry.h"
#include "engine/core/vec4.h"

namespace engine {

class TBatch : public Object {
  ENGINE_CLASS(TBatch)
 public:
  // Instances added since the batch was last cleared.
  int instance_count = 0;
  // 16 floats per instance: the matrix, with the instance colour in its
  // fourth column (white when none was given).
  std::vector<float> matrices;
  // Per instance: the entity's skinning matrices, or null.
  std::vector<const float*> skinning;

  // Appends one instance; the storage grows by doubling.
  int AddInstance(const float* matrix, const float* skinningData, const TVec4* colour);
  void Clear() noexcept;
};

}  // namespace engine
