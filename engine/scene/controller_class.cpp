// TController's class descriptor: the fields and operations scripts see.
#include "engine/scene/controller.h"

namespace engine {

namespace {

// Turns the script's self pointer into the controller through ClassBuilder.
TController* Self(void* self) { return ClassBuilder<TController>::Self(self); }
float F(MethodCall& c, int i) { return static_cast<float>(c.NumberArg(i)); }
int I(MethodCall& c, int i) { return static_cast<int>(c.NumberArg(i)); }

}  // namespace

const ClassInfo& TController::StaticClass() {
  return DescribeClass<TController, TBody>("TController", [](ClassBuilder<TController>& b) {
    // Only these fields are exposed to scripts. The readonly marks in the header do not appear in
    // these calls.
    b.Field<&TController::_isactive>("_isactive");
    b.Field<&TController::precollisionposition>("precollisionposition");
    b.Field<&TController::groundnormal>("groundnormal");
    b.Field<&TController::crouchcollisionoccured>("crouchcollisionoccured");
    b.Field<&TController::crouchheight>("crouchheight");
    b.Field<&TController::crouchmode>("crouchmode");
    b.Field<&TController::standbody>("standbody");
    b.Field<&TController::newangle>("newangle");
    b.Field<&TController::newtonmodifier>("newtonmodifier");
    b.Method("Update", [](void* s, MethodCall& c) {
      // Arguments 0 to 6 map in order to angle, move, strafe, jump, maxAcceleration, iterations
      // and crouch. The script receives Update's 0.
      c.ReturnNumber(Self(s)->Update(F(c, 0), F(c, 1), F(c, 2), F(c, 3), F(c, 4), I(c, 5), I(c, 6)));
    });
    b.Method("IsCrouched", [](void* s, MethodCall& c) { c.ReturnNumber(Self(s)->IsCrouched()); });
    b.Method("IsAirborne", [](void* s, MethodCall& c) { c.ReturnNumber(Self(s)->IsAirborne()); });
    b.Method("Active", [](void* s, MethodCall& c) { c.ReturnNumber(Self(s)->Active()); });
    // Crouch returns nothing to the script. It takes any non-zero number as crouching.
    b.Method("Crouch", [](void* s, MethodCall& c) { Self(s)->Crouch(I(c, 0)); });
  });
}

}  // namespace engine
