/*
 * Base of the six-degree joints: the class has no script members, and Free destroys the handle
 * through the joint library before disconnecting.
 */
#include "engine/scene/joint_custom_6dof.h"

namespace engine {

const ClassInfo& TJointCustom6DOF::StaticClass() {
  return DescribeClass<TJointCustom6DOF, TJoint>("TJointCustom6DOF", [](auto&) {});
}

void TJointCustom6DOF::Free() {
  Ref<TJoint> hold(this);
  DestroyCustomHandle();
  Disconnect();
}

}  // namespace engine
