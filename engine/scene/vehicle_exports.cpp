// Exports of the vehicle family: a chassis body with tires, their steering,
// drive and drawn matrices. Tire positions are taken as given.
#include "engine/core/export_frame.h"
#include "engine/scene/body.h"
#include "engine/scene/joint_commands.h"

using namespace engine;

namespace {
// Turns a host handle into a vehicle reference through exports::Arg, under the argument name
// "vehicle".
TVehicle& Vehicle(void* handle) { return exports::Arg<TVehicle>(handle, "vehicle"); }
}  // namespace

ENGINE_EXPORT void* CreateVehicle(void* chassis) {
  // The host gets a raw handle to the new vehicle, taken from the returned Ref.
  return exports::Guard(
      [&] { return exports::ToHandle(scene::CreateVehicle(exports::Arg<TBody>(chassis, "chassis")).get()); });
}
ENGINE_EXPORT int AddVehicleTire(void* vehicle, const float* position, float radius, float suspensionLength,
                                 float springConstant, float springDamping) {
  return exports::Guard([&] {
    // The three floats at `position` are copied into a vector before the tire is added.
    const TVec3 p = exports::VecArg<TVec3>(position, "position");
    return scene::AddVehicleTire(Vehicle(vehicle), p, radius, suspensionLength, springConstant, springDamping);
  });
}
ENGINE_EXPORT int SetSteerAngle(void* vehicle, float angle, int tire) {
  return exports::Do([&] { scene::SetTireSteerAngle(Vehicle(vehicle), angle, tire); });
}
ENGINE_EXPORT int AddTireTorque(void* vehicle, float value, int tire) {
  // The value replaces each selected tire's drive. A tire of -1 selects them all.
  return exports::Do([&] { scene::AddTireTorque(Vehicle(vehicle), value, tire); });
}
ENGINE_EXPORT int GetTireMatrix(void* vehicle, int tire, float* matrix) {
  // VecOut writes the tire's global matrix into the caller's float array.
  return exports::Do([&] { exports::VecOut(scene::GetTireMatrix(Vehicle(vehicle), tire), matrix, "matrix"); });
}
ENGINE_EXPORT int TireIsAirborne(void* vehicle, int tire) {
  // The result is the tire's airborne flag: 1 when its last step found no usable ground.
  return exports::Guard([&] { return scene::TireIsAirborne(Vehicle(vehicle), tire); });
}
