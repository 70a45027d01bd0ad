/*
 * Builds and drives a car on a chassis body. Create ties the vehicle to the chassis and to the
 * chassis's world's vehicle list, and AddTire appends tires whose index is their place in `tire`.
 * Each physics step, Update hands the vehicle to every tire that still belongs to it. The per-tire
 * setters and getters all go through TireAt, so an out-of-range index is a run-time error.
 */
#include "engine/scene/vehicle.h"

#include <string>

#include "engine/scene/body.h"
#include "engine/scene/pick.h"
#include "engine/scene/world.h"

namespace engine {

const ClassInfo& TVehicle::StaticClass() {
  return DescribeClass<TVehicle, TJoint>("TVehicle");
}

Ref<TVehicle> TVehicle::Create(TBody& chassis) {
  if (!chassis.world) RuntimeError("The chassis is in no world");
  Ref<TVehicle> v = New<TVehicle>();
  v->parent = Ref<TBody>(&chassis);
  v->world = chassis.world;
  v->ConnectLinks();
  // The link is kept so that Free can take the vehicle out of the world's list again.
  v->vehiclelink = chassis.world->vehicles->AddLast(v.get());
  return v;
}

void TVehicle::Free() {
  // Holds the vehicle until Free returns, so it outlives the list removals and the joint's own
  // Free.
  Ref<TVehicle> hold(this);
  for (auto& t : tire) t->Free();
  tire.clear();
  vehiclelink.Remove();
  TJoint::Free();
}

int TVehicle::AddTire(const TVec3& position, float radius, float suspensionLength, float springConstant,
                      float springDamping) {
  Ref<TTire> t = New<TTire>();
  t->vehicle = this;
  t->position = position;
  t->radius = radius;
  // A length of 0 means half the radius: radius 0.4 gives 0.2.
  t->suspensionlength = suspensionLength == 0 ? radius * 0.5f : suspensionLength;
  t->springconstant = springConstant;
  t->springdamping = springDamping;
  tire.push_back(t);
  // The index of the tire just appended, so the first tire is 0.
  return static_cast<int>(tire.size()) - 1;
}

void TVehicle::Update() {
  Ref<TVehicle> hold(this);
  // The negated test also skips a mass that is NaN.
  if (!parent || !(parent->mass > 0)) return;
  const std::vector<Ref<TTire>> tires = tire;  // a tire's events may free the vehicle
  // Tires left by an earlier Free no longer point at this vehicle and are skipped.
  for (auto& t : tires)
    if (t->vehicle == this) t->Update(*this);
}

TTire& TVehicle::TireAt(int index) const {
  if (index < 0 || index >= static_cast<int>(tire.size()))
    RuntimeError("Tire index " + std::to_string(index) + " is out of range (the vehicle has " +
                 std::to_string(tire.size()) + " tires)");
  return *tire[static_cast<std::size_t>(index)];
}

void TVehicle::SetSteerAngle(float angle, int index) { TireAt(index).angle = angle; }

void TVehicle::AddTireTorque(float value, int index) {
  if (index == -1) {
    // -1 sets every tire. Any other negative index reaches TireAt and is an error.
    for (auto& t : tire) t->speed = value;
    return;
  }
  TireAt(index).speed = value;
}

TMat4 TVehicle::GetTireMatrix(int index) { return TireAt(index).GetMatrix(); }

TEntity* TVehicle::GetTireCollisionEntity(int index) {
  const TTire& t = TireAt(index);
  // Null while the tire had no ground contact in its last step.
  return t.pick ? t.pick->entity.get() : nullptr;
}

TTire* TVehicle::GetTire(int index) { return &TireAt(index); }

int TVehicle::TireIsAirborne(int index) { return TireAt(index).airborne; }

}  // namespace engine
