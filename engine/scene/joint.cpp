/*
 * Base behaviour of every joint. A derived Create validates the bodies with CheckBodies, then
 * Attach stores the library handle, the bodies and their world, and joins both bodies' joint
 * lists. Free and Disconnect undo those steps in reverse. PinAndPivotFrame builds the frame that
 * the library's joint constructors take.
 */
#include "engine/scene/joint.h"

#include "engine/physics/physics_binding.h"
#include "engine/scene/body.h"
#include "engine/scene/world.h"

namespace engine {

const ClassInfo& TJoint::StaticClass() {
  return DescribeClass<TJoint, Object>("TJoint");
}

TJoint::TJoint() = default;
TJoint::~TJoint() = default;

void TJoint::Free() {
  // The hold keeps the joint alive while Disconnect removes it from the bodies' lists, which may
  // release the other references to it.
  Ref<TJoint> hold(this);
  // The handle is destroyed only while the world, its physics world and the library all exist.
  // Otherwise the pointer is simply cleared.
  if (newtonJoint && world && world->newtonWorld && physics::LibraryLoaded())
    physics::NewtonDestroyJoint(world->newtonWorld, newtonJoint);
  newtonJoint = nullptr;
  Disconnect();
}

void TJoint::SetCollisionMode(int mode) {
  if (newtonJoint && physics::LibraryLoaded()) physics::NewtonJointSetCollisionState(newtonJoint, mode);
}

void TJoint::ConnectLinks() {
  // The list position is kept in link so Disconnect can remove exactly this entry later.
  if (parent) link[0] = parent->joints->AddLast(this);
  if (child) link[1] = child->joints->AddLast(this);
}

void TJoint::CheckBodies(const TBody& parent, const TBody& child) {
  if (&parent == &child) RuntimeError("A joint needs two different bodies");
  if (!parent.Live() || !child.Live()) RuntimeError("A joint needs bodies with physics bodies");
  if (parent.world != child.world) RuntimeError("A joint needs two bodies of the same world");
}

void TJoint::Attach(NewtonJoint* handle, TBody& p, TBody& c) {
  if (!handle) RuntimeError("The physics library did not make the joint");
  newtonJoint = handle;
  parent = Ref<TBody>(&p);
  child = Ref<TBody>(&c);
  // CheckBodies has already required both bodies to share a world, so the parent's world serves
  // for both.
  world = p.world;
  ConnectLinks();
}

void TJoint::Disconnect() {
  Ref<TJoint> hold(this);
  for (LinkRef& l : link) l.Remove();
  parent.reset();
  child.reset();
  world.reset();
  userdata.reset();
  UpdateMatrixCallback = nullptr;
}

void TJoint::DestroyCustomHandle() {
  if (!newtonJoint) return;
  if (physics::JointLibraryLoaded())
    physics::CustomDestroyJoint(newtonJoint);
  else if (world && world->newtonWorld && physics::LibraryLoaded())
    physics::NewtonDestroyJoint(world->newtonWorld, newtonJoint);
  newtonJoint = nullptr;
}

TMat4 PinAndPivotFrame(const TVec3& pivot, const TVec3& pin) {
  // The rotation comes from the pin direction. The translation is then overwritten, so pivot (2,
  // 0, 5) gives tx = 2, ty = 0, tz = 5 and tw = 1.
  TMat4 frame = TMat4::FromDir(pin, 1);
  frame.tx = pivot.x;
  frame.ty = pivot.y;
  frame.tz = pivot.z;
  frame.tw = 1;
  return frame;
}

}  // namespace engine
