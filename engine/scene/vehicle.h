// TVehicle: turns a rigid body, the chassis, into a car. As a joint its
// parent is the chassis and it has no child; its tires do the work, each
// with forces on the chassis once per physics step (the world update runs
// every vehicle of its `vehicles` list before the character controllers
// and the physics library's step). A chassis without mass makes it inert.
#pragma once

#include <vector>

#include "engine/scene/joint.h"
#include "engine/scene/tire.h"

namespace engine {

class TEntity;

//@lua class
class TVehicle : public TJoint {
  ENGINE_CLASS(TVehicle)
 public:
  //@lua field readonly
  std::vector<Ref<TTire>> tire;  // a tire's index is its place here
  LinkRef vehiclelink;           // in world->vehicles

  // Frees every tire, leaves the world's vehicle list, then frees as a
  // joint.
  //@lua void Free()
  void Free() override;
  // Appends a tire (the position is copied); a suspension length of 0
  // becomes half the radius. Returns the new tire's index.
  //@lua int AddTire(TVec3& position, float radius, float suspensionLength, float springConstant, float springDamping)
  virtual int AddTire(const TVec3& position, float radius, float suspensionLength, float springConstant,
                      float springDamping);
  // One physics step of every tire, in index order, while the chassis has
  // a mass above 0.
  virtual void Update();
  // Tire indices lie from 0 to the tire count - 1; any other is a run-time
  // error (AddTireTorque also takes -1 for every tire).
  //@lua void SetSteerAngle(float angle, int index)
  virtual void SetSteerAngle(float angle, int index);
  // Sets the tire's drive value, replacing the old one.
  //@lua void AddTireTorque(float value, int index)
  virtual void AddTireTorque(float value, int index);
  //@lua TMat4 GetTireMatrix(int index)
  virtual TMat4 GetTireMatrix(int index);
  // The entity of the tire's last ground contact, or null.
  //@lua TEntity GetTireCollisionEntity(int index)
  virtual TEntity* GetTireCollisionEntity(int index);
  //@lua TTire GetTire(int index)
  virtual TTire* GetTire(int index);
  //@lua int TireIsAirborne(int index)
  virtual int TireIsAirborne(int index);

  // A vehicle on the chassis, in the chassis's joint list and its world's
  // vehicle list.
  static Ref<TVehicle> Create(TBody& chassis);

 private:
  TTire& TireAt(int index) const;
};

}  // namespace engine
