// A view for tests and benchmarks: a pivot that sees everything within its
// range, culls nothing and queues no occlusion queries. Tests set the plain
// fields or override what they need.
#pragma once

#include "engine/core/aabb.h"
#include "engine/core/vec3.h"
#include "engine/scene/pivot.h"
#include "engine/scene/render_view.h"

namespace test_support {

class OpenView : public engine::TPivot, public engine::RenderView {
 public:
  int islight = 0;
  int projection = 1;
  float nearRange = 0.1f;
  float range = 1000;

  engine::TEntity& ViewEntity() override { return *this; }
  int IsLight() const override { return islight; }
  int ProjectionMode() const override { return projection; }
  float NearRange() const override { return nearRange; }
  float FarRange() const override { return range; }
  float CullRange(int) const override { return range; }
  int CullsPoint(const engine::TVec3&, float) override { return 0; }
  int CullsAABB(const engine::TAABB&) override { return 0; }
};

}  // namespace test_support
