/*
 * Starts the scene subsystem. InitModule registers each scene class with the class registry,
 * including the joint, vehicle, animation and listener classes. It then adds one shutdown step
 * that frees every world still alive. A startup::Once guard makes repeated calls do nothing. The
 * fixed joint's class is never registered here.
 */
#include "engine/scene/module.h"

#include "engine/core/startup.h"
#include "engine/scene/animation.h"
#include "engine/scene/body.h"
#include "engine/scene/bone.h"
#include "engine/scene/controller.h"
#include "engine/scene/entity.h"
#include "engine/scene/entity_message.h"
#include "engine/scene/group.h"
#include "engine/scene/joint_custom.h"
#include "engine/scene/list.h"
#include "engine/scene/listener.h"
#include "engine/scene/octree_node.h"
#include "engine/scene/pick.h"
#include "engine/scene/pivot.h"
#include "engine/scene/vehicle.h"
#include "engine/scene/world.h"

namespace engine::scene {

void InitModule() {
  // Any call after the first returns here, so classes are never registered twice.
  if (!startup::Once("scene")) return;
  class_registry::Register(TList::StaticClass());
  class_registry::Register(TWorld::StaticClass());
  class_registry::Register(TGroup::StaticClass());
  class_registry::Register(TOctreeNode::StaticClass());
  class_registry::Register(TEntity::StaticClass());
  class_registry::Register(TPivot::StaticClass());
  class_registry::Register(TBody::StaticClass());
  class_registry::Register(TBodyRef::StaticClass());
  class_registry::Register(TEntityMessage::StaticClass());
  class_registry::Register(TPick::StaticClass());
  class_registry::Register(TController::StaticClass());
  // Joints and vehicles (the fixed joint is not offered to scripts).
  for (const ClassInfo* c : {&TJoint::StaticClass(), &TJointCustom::StaticClass(), &TJointCustomBall::StaticClass(),
                             &TJointCustomSlider::StaticClass(), &TJointCustom6DOF::StaticClass(),
                             &TJointCustom6DOFHinge::StaticClass(), &TVehicle::StaticClass(), &TTire::StaticClass()})
    class_registry::Register(*c);
  // The animation classes register after the joints and vehicles, and the listener class registers
  // last.
  for (const ClassInfo* c : {&TAnimation::StaticClass(), &TSequence::StaticClass(), &TBone::StaticClass()})
    class_registry::Register(*c);
  class_registry::Register(TListener::StaticClass());

  // EndRender frees every world there still is: the host's, the scripts'
  // and the frameworks', while the libraries their contents use are loaded.
  startup::AddShutdownStep(startup::kShutdownWorlds, [] {
    // The set of worlds is read when the shutdown step runs, not at init, so worlds made after
    // start-up are freed too.
    for (auto& w : TWorld::Live()) w->Free();
  });
}

}  // namespace engine::scene
