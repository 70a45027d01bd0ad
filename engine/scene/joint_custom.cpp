#include "engine/scene/joint_custom.h"

namespace engine {

const ClassInfo& TJointCustom::StaticClass() {
  return DescribeClass<TJointCustom, TJoint>("TJointCustom", [](auto&) {});
}

void TJointCustom::Free() {
  Ref<TJoint> hold(this);
  DestroyCustomHandle();
  Disconnect();
}

}  // namespace engine
