// TTire: one wheel of a vehicle. Once per physics step it casts a small box
// down from its mount point on the chassis; where the cast finds ground it
// pushes the chassis up with a spring and damper, forward with its drive
// value and against sliding sideways. It keeps a rolling angle for drawing
// the wheel. Positions are in the chassis's space.
#pragma once

#include "engine/core/mat4.h"
#include "engine/core/vec3.h"
#include "engine/scene/list.h"

struct NewtonBody;
struct NewtonCollision;
struct NewtonWorld;

namespace engine {

class TBody;
class TEntity;
class TPick;
class TVehicle;
class TWorld;

//@lua class ready=self->vehicle
class TTire : public Object {
  ENGINE_CLASS(TTire)
 public:
  TTire();
  ~TTire() override;

  //@lua field
  TVec3 position;          // mount point
  //@lua field
  float angle = 0;         // steer angle, degrees about the chassis's y axis
  //@lua field
  float radius = 0;
  int airborne = 0;        // 1 when the last step found no usable ground
  float compression = 0;   // not read
  float L_comp_prev = 0;   // last compression, -suspensionlength to 0
  float speed = 0;         // drive: the forward force while grounded
  TVehicle* vehicle = nullptr;  // the owner (it holds the tire)
  float rotation = 0;      // rolling angle, degrees
  TVec3 lastposition;      // mount point in world space after the last step,
  int haslastposition = 0; // while this is 1
  float brakes = 0;        // not read
  int ispowered = 0;       // not read
  float turnspeed = 0;     // rolling speed, degrees per step
  float maxlateralforce = 0, maxlongitudinalforce = 0, brakeforce = 0;  // not read
  float suspensionlength = 0;
  float springconstant = 0;
  float springdamping = 0;
  TVec3 contactposition;   // where drive and grip act, world space
  float rotationfromtorque = 0, rotationfromtorquespeed = 0;  // not read
  //@lua field
  float laterialslippage = 0;
  //@lua field
  float longtudinalslippage = 0;  // not 0: the wheel spins as if airborne
  // The last ground contact: its entity, its position in the chassis's
  // space and its normal in world space; null while airborne.
  //@lua field readonly
  Ref<TPick> pick;
  NewtonCollision* shape = nullptr;  // the cast box, made on first use

  // Leaves the vehicle and releases the cast box.
  //@lua void Free()
  virtual void Free();
  // The wheel's global matrix for drawing: at the mount point on the drawn
  // chassis, steered, hanging at its suspension travel and rolled.
  //@lua TMat4 GetMatrix()
  virtual TMat4 GetMatrix() const;
  // The ground cast and the spring and damper force.
  //@lua void UpdateSuspension()
  virtual void UpdateSuspension();
  // One physics step: suspension, then drive and grip, then rolling.
  //@lua void Update(TVehicle& vehicle)
  virtual void Update(TVehicle& vehicle);

  // The box cast from the matrix to the target in the world's physics
  // world: the nearest contact on an entity that the chassis's collision
  // type collides with, skipping hidden terrain tiles; null for none. Its
  // position and normal are in world space.
  static Ref<TPick> ConvexCast(TWorld& world, const TMat4& matrix, const TVec3& target, NewtonCollision* shape);
  // The cast's prefilter: an entity's body that is not the chassis being
  // stepped, is not hidden and whose collision type collides with it.
  static unsigned PreFilter(const NewtonBody* body, const NewtonCollision* collision, void* userData);

 private:
  TBody* Chassis() const;
  NewtonWorld* shapeWorld_ = nullptr;  // where the cast box was made
};

}  // namespace engine
