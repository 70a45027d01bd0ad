#include "engine/render/batch.h"

#include <algorithm>

namespace engine {

const ClassInfo& TBatch::StaticClass() {
  return DescribeClass<TBatch, Object>("TBatch", [](auto& c) { c.template Field<&TBatch::instance_count>("instance_count"); });
}

int TBatch::AddInstance(const float* matrix, const float* skinningData, const TVec4* colour) {
  const std::size_t at = static_cast<std::size_t>(instance_count) * 16;
  if (matrices.size() < at + 16) matrices.resize(std::max<std::size_t>(at + 16, matrices.size() * 2));
  if (skinning.size() < static_cast<std::size_t>(instance_count) + 1)
    skinning.resize(std::max<std::size_t>(instance_count + 1, skinning.size() * 2));
  float* m = matrices.data() + at;
  if (matrix)
    std::copy(matrix, matrix + 16, m);
  else
    std::fill(m, m + 16, 0.0f);
  const TVec4 c = colour ? *colour : TVec4{1, 1, 1, 1};
  m[3] = c.x, m[7] = c.y, m[11] = c.z, m[15] = c.w;
  skinning[static_cast<std::size_t>(instance_count)] = skinningData;
  ++instance_count;
  return 0;
}

void TBatch::Clear() noexcept { instance_count = 0; }

}  // namespace engine
