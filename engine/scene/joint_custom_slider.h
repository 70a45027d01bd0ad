// TJointCustomSlider: a slider of the joint library; the child travels
// along the pin without turning, within limits when they are on.
#pragma once

#include "engine/scene/joint_custom.h"

namespace engine {

class TJointCustomSlider : public TJointCustom {
  ENGINE_CLASS(TJointCustomSlider)
 public:
  // Travel limits in distances; a maximum below the minimum switches them
  // off, equal values hold the child at that place.
  virtual void SetLimits(float minimum, float maximum);

  // Null when the joint library is not available.
  static Ref<TJointCustomSlider> Create(TBody& parent, TBody& child, const TVec3& pivot, const TVec3& pin);
};

}  // namespace engine
