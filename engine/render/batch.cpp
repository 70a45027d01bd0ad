/*
 * Collects a surface's draw instances into flat storage. Each instance is 16 floats in one array.
 * When the array is full, AddInstance doubles its capacity and AddInstances grows it by the count
 * added. A parallel array of skinning pointers exists only once some instance brings skinning
 * data, and Reserve keeps both arrays the same length. Clear resets the count but keeps the
 * storage, and BatchOf gives a surface its batch the first time it is asked.
 */
#include "engine/render/batch.h"

#include "engine/surface/surface.h"

#include <algorithm>

namespace engine {

const ClassInfo& TBatch::StaticClass() {
  return DescribeClass<TBatch, Object>("TBatch");
}

void TBatch::Reserve(int instances) {
  maxinstances = instances;
  instanceMatrix.resize(static_cast<std::size_t>(instances) * 16);
  if (!instanceAnimMatrixArray.empty()) instanceAnimMatrixArray.resize(static_cast<std::size_t>(instances));
}

int TBatch::AddInstance(const float* matrix, const float* skinningData, const TVec4* colour) {
  // A fresh batch first gets maxinstances slots (1 by default), then doubles when full: 1, 2, 4,
  // 8.
  if (instanceMatrix.empty()) Reserve(maxinstances);
  if (instance_count >= maxinstances) Reserve(maxinstances * 2);
  float* m = instanceMatrix.data() + static_cast<std::size_t>(instance_count) * 16;
  if (matrix)
    std::copy(matrix, matrix + 16, m);
  else
    std::fill(m, m + 16, 0.0f);
  const TVec4 c = colour ? *colour : TVec4{1, 1, 1, 1};
  m[3] = c.x, m[7] = c.y, m[11] = c.z, m[15] = c.w;
  // The first skinned instance makes the pointer array, with null for every instance added before
  // it.
  if (skinningData && instanceAnimMatrixArray.empty())
    instanceAnimMatrixArray.assign(static_cast<std::size_t>(maxinstances), nullptr);
  if (!instanceAnimMatrixArray.empty())
    instanceAnimMatrixArray[static_cast<std::size_t>(instance_count)] = skinningData;
  ++instance_count;
  return 0;
}

int TBatch::AddInstances(const float* matrices, int n) {
  if (n <= 0 || !matrices) return 0;
  if (instanceMatrix.empty()) Reserve(maxinstances);
  // The test is >=, so even an exact fit grows. For example, with capacity 4, count 2 and n 3, the
  // capacity becomes 7.
  if (instance_count + n >= maxinstances) Reserve(maxinstances + n);
  std::copy(matrices, matrices + static_cast<std::size_t>(n) * 16,
            instanceMatrix.data() + static_cast<std::size_t>(instance_count) * 16);
  if (!instanceAnimMatrixArray.empty())
    std::fill_n(instanceAnimMatrixArray.begin() + instance_count, n, nullptr);
  instance_count += n;
  return 0;
}

void TBatch::Clear() noexcept {
  instance_count = 0;
  sortdist = kUnsortedDistance;
  useconditionalrender = 0;
}

TBatch& BatchOf(TSurface& surface) {
  if (!surface.batch) surface.batch = New<TBatch>();
  return static_cast<TBatch&>(*surface.batch);
}

}  // namespace engine
