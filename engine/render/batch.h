// TBatch: the instances of one surface collected for drawing. A surface gets
// its batch when it is first drawn and keeps it; entity drawing adds
// instances and queues the surface on the view, and the view draws the
// batch through SurfaceDrawBegin (or SurfaceShadowBegin), SurfaceDrawMid per
// instance or one instanced call, and SurfaceDrawEnd, then clears it.
//
// Instance matrices live in one flat array that grows by doubling, with the
// instance colour in the fourth component of each row, so one uniform array
// carries everything per instance. Capacity is never given back.
//
// Drawing (batch_draw.cpp) sends the matrices to the program's uniform
// "instancematrix" (mat4, rows as GL columns): in passes of the start-up's
// pass size with one instanced draw each where the surface allows it, else
// one draw per instance with the instance's skinning matrices in a float
// texture on unit 10 (4 texels per bone, its height in "bonecount"; 0 for
// an instance without bones, -1 for one whose surface has bone weights).
#pragma once

#include <vector>

#include "engine/core/class_registry.h"
#include "engine/core/vec4.h"

namespace engine {

class TSurface;

class TBatch : public Object {
  ENGINE_CLASS(TBatch)
 public:
  // Capacity of the two arrays below, in instances.
  int maxinstances = 1;
  // 16 floats per instance: the matrix (rows i, j, k, t) with the fourth
  // component of each row replaced by the colour r, g, b, a.
  std::vector<float> instanceMatrix;
  // Per instance, the address of its skinning matrices or null; made at
  // the first instance that has them.
  std::vector<const float*> instanceAnimMatrixArray;
  // Instances added since the last Clear.
  int instance_count = 0;
  float sortdist = 0;
  // 1 while each instance is drawn under conditional rendering on its
  // occlusion query.
  int useconditionalrender = 0;
  // GL occlusion-query ids, one per instance, made by PerformQueries.
  std::vector<unsigned> query;

  // The value Clear puts into sortdist.
  static constexpr float kUnsortedDistance = 1.0e9f;

  // Appends one instance: the 16 floats of the matrix (zeros for null),
  // its skinning matrices (or null) and its colour (white for null).
  // Returns 0.
  int AddInstance(const float* matrix, const float* skinningData, const TVec4* colour);
  // Appends n instances of 16 floats each, taken as they are (their
  // fourth components already hold colours). Returns 0.
  int AddInstances(const float* matrices, int n);
  // Forgets the instances; the arrays and their capacity stay.
  void Clear() noexcept;

  ~TBatch() override;

  // Draws every instance with the surface, in a shadow-map pass when shadow
  // is 1: the material's gate and state, its program (or shadow program) or
  // the engine's default one, then one instanced draw per pass or one draw
  // per instance; the world's batch statistics and the triangle counter.
  // Returns 0. Nothing happens without instances.
  int Draw(TSurface& surface, int shadow);
  // True when the surface has no bone indices, instancing is supported and
  // its material (if any) has no draw callback.
  static bool UseInstancing(const TSurface& surface);
  // One occlusion query per instance, counting the samples of the surface's
  // box placed by the instance's matrix; each instance is then drawn under
  // conditional rendering on its query until Clear.
  void PerformQueries(const TSurface& surface);

  // The matrix floats and skinning matrices of instance i.
  const float* InstanceMatrix(int i) const { return instanceMatrix.data() + static_cast<std::size_t>(i) * 16; }
  const float* InstanceSkinning(int i) const {
    return instanceAnimMatrixArray.empty() ? nullptr : instanceAnimMatrixArray[static_cast<std::size_t>(i)];
  }

 private:
  void Reserve(int instances);
};

// The surface's batch, made on first use.
TBatch& BatchOf(TSurface& surface);

}  // namespace engine
