// Exports of the character controller family.
#include "engine/core/export_frame.h"
#include "engine/scene/controller.h"

using namespace engine;

namespace {
// Turns a handle from the host back into its controller through exports::Arg under the label
// "controller"; each export below that takes a controller reaches it this way.
TController& Controller(void* handle) { return exports::Arg<TController>(handle, "controller"); }
}  // namespace

ENGINE_EXPORT void* CreateController(float height, float radius, float stepHeight, float maxSlope,
                                     float crouchHeight) {
  // Each export runs its engine call inside exports::Guard and returns what Guard gives back.
  return exports::Guard([&] {
    // The handle is made from the raw pointer of the controller that engine::CreateController
    // returns.
    return exports::ToHandle(engine::CreateController(height, radius, stepHeight, maxSlope, crouchHeight).get());
  });
}

ENGINE_EXPORT int UpdateController(void* controller, float angle, float move, float strafe, float jump,
                                   float maxAcceleration, int iterations, int crouch) {
  return exports::Guard([&] {
    // The flags and tuning values go through unchanged; only the handle is resolved.
    return engine::UpdateController(Controller(controller), angle, move, strafe, jump, maxAcceleration, iterations,
                                    crouch);
  });
}

ENGINE_EXPORT int ControllerAirborne(void* controller) {
  return exports::Guard([&] { return engine::ControllerAirborne(Controller(controller)); });
}

ENGINE_EXPORT int ControllerCrouched(void* controller) {
  return exports::Guard([&] { return engine::ControllerCrouched(Controller(controller)); });
}
