// TJoint: ties a child body to a parent body. The kinds that the joint
// library makes (ball, hinge, slider), the fixed joint that the engine
// constrains itself and the vehicle derive from it.
//
// A joint belongs to the bodies it connects: each body keeps it in its
// `joints` list, and freeing a body frees its joints. `Free` destroys the
// joint's handle in the physics library, takes the joint out of both lists
// and drops its bodies; a second `Free` only clears again.
#pragma once

#include "engine/core/mat4.h"
#include "engine/scene/list.h"

struct NewtonJoint;

namespace engine {

class TBody;
class TWorld;

//@lua class ready=self->parent
class TJoint : public Object {
  ENGINE_CLASS(TJoint)
 public:
  // Called by a connected body each time that body updates its matrix.
  using MatrixCallback = void (*)(TJoint& joint);

  TJoint();
  ~TJoint() override;

  NewtonJoint* newtonJoint = nullptr;  // the physics library's handle
  //@lua field readonly
  Ref<TBody> parent;
  //@lua field readonly
  Ref<TBody> child;
  //@lua field readonly
  Back<TWorld> world;  // the bodies' world, once attached; its bodies free the joint before it ends
  //@lua field link get=self->link[0]
  LinkRef link[3];  // [0] in parent->joints, [1] in child->joints; [2] unused
  //@lua field
  Ref<Object> userdata;
  //@lua field
  float stiffness = 1;  // row stiffness of the fixed joint
  MatrixCallback UpdateMatrixCallback = nullptr;

  //@lua void Free()
  virtual void Free();
  //@lua void SetStiffness(float stiffness)
  virtual void SetStiffness(float s) { stiffness = s; }
  //@lua float GetStiffness()
  virtual float GetStiffness() const { return stiffness; }
  // Whether the two bodies still collide with each other (1) or not (0).
  //@lua void SetCollisionMode(int mode)
  virtual void SetCollisionMode(int mode);
  // Joins the parent's joint list and, when there is a child, the child's.
  //@lua void ConnectLinks()
  virtual void ConnectLinks();

 protected:
  // The bodies of a new joint: two different bodies of one world, each
  // with a physics body; anything else is a run-time error.
  static void CheckBodies(const TBody& parent, const TBody& child);
  // Takes the handle (a null handle is a run-time error), the two bodies and
  // their world, and joins the joint lists.
  void Attach(NewtonJoint* handle, TBody& parent, TBody& child);
  // Leaves both joint lists and drops the bodies, the world, the user data
  // and the matrix callback.
  void Disconnect();
  // Destroys the handle through the joint library (when it is loaded) or
  // through the physics library.
  void DestroyCustomHandle();
};

// The pin-and-pivot frame of the joint library: x axis along the pin,
// translation at the pivot.
TMat4 PinAndPivotFrame(const TVec3& pivot, const TVec3& pin);

}  // namespace engine
