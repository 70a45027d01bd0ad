// TBody's class descriptor: the fields and operations scripts see. The
// vector forms of the velocity and force setters carry the short names.
#include "engine/scene/body.h"

namespace engine {

namespace {

// Recovers the TBody behind the opaque self pointer that every method lambda below receives.
TBody* Self(void* self) { return ClassBuilder<TBody>::Self(self); }
float F(MethodCall& c, int i) { return static_cast<float>(c.NumberArg(i)); }
int I(MethodCall& c, int i) { return static_cast<int>(c.NumberArg(i)); }
// Hands back the argument at position i as a TVec3 reference, with no copy made here.
const TVec3& V(MethodCall& c, int i) { return c.ValueArgOf<TVec3>(i); }

// Registers each listed member under its own name; bodieslink, reference and joints are not among
// them, so scripts cannot reach them through this descriptor.
void DescribeFields(ClassBuilder<TBody>& b) {
  b.Field<&TBody::updateTicks>("updateTicks");
  b.Field<&TBody::prevmat>("prevmat");
  b.Field<&TBody::nextmat>("nextmat");
  b.Field<&TBody::resetmatrix>("resetmatrix");
  b.Field<&TBody::path>("path");
  b.Field<&TBody::shape>("shape");
  b.Field<&TBody::isactive>("isactive");
  b.Field<&TBody::prevquat>("prevquat");
  b.Field<&TBody::nextquat>("nextquat");
  b.Field<&TBody::buoyancyoffset>("buoyancyoffset");
  b.Field<&TBody::velocity>("velocity");
  b.Field<&TBody::omega>("omega");
  b.Field<&TBody::force>("force");
  b.Field<&TBody::torque>("torque");
  b.Field<&TBody::centerofmass>("centerofmass");
  b.Field<&TBody::stepmode>("stepmode");
  b.Field<&TBody::buoyant>("buoyant");
  b.Field<&TBody::elasticity>("elasticity");
  b.Field<&TBody::softness>("softness");
  b.Field<&TBody::staticfriction>("staticfriction");
  b.Field<&TBody::kineticfriction>("kineticfriction");
}

// Each lambda reads its arguments by position, so a script's order must match: for SetVelocity the
// vector comes at 0 and the global flag at 1.
void DescribeMethods(ClassBuilder<TBody>& b) {
  b.Method("SetVelocity", [](void* s, MethodCall& c) { Self(s)->SetVelocity(V(c, 0), I(c, 1)); });
  // The omega vector goes through unchanged; TBody itself does the conversion from degrees.
  b.Method("SetOmega", [](void* s, MethodCall& c) { Self(s)->SetOmega(V(c, 0), I(c, 1)); });
  b.Method("SetForce", [](void* s, MethodCall& c) { Self(s)->SetForce(V(c, 0), I(c, 1)); });
  b.Method("SetTorque", [](void* s, MethodCall& c) { Self(s)->SetTorque(V(c, 0), I(c, 1)); });
  b.Method("AddForce", [](void* s, MethodCall& c) { Self(s)->AddForce(V(c, 0), I(c, 1)); });
  b.Method("AddTorque", [](void* s, MethodCall& c) { Self(s)->AddTorque(V(c, 0), I(c, 1)); });
  b.Method("SetMassCenter", [](void* s, MethodCall& c) { Self(s)->SetMassCenter(V(c, 0)); });
  // Builds the vector from the numbers at positions 0 to 2 and takes the global flag from 3, so
  // AddForcef(1,2,3,1) acts like AddForce on (1,2,3) with global 1.
  b.Method("AddForcef", [](void* s, MethodCall& c) { Self(s)->AddForce({F(c, 0), F(c, 1), F(c, 2)}, I(c, 3)); });
  b.Method("AddForceAtPoint", [](void* s, MethodCall& c) { Self(s)->AddForceAtPoint(V(c, 0), V(c, 1)); });
  // Vector results go back through ReturnValueOf, while scalar results such as GetMass and Frozen
  // use ReturnNumber.
  b.Method("GetVelocityAtPoint", [](void* s, MethodCall& c) { c.ReturnValueOf(Self(s)->GetVelocityAtPoint(V(c, 0))); });
  b.Method("GetVelocity", [](void* s, MethodCall& c) { c.ReturnValueOf(Self(s)->GetVelocity(I(c, 0))); });
  b.Method("GetOmega", [](void* s, MethodCall& c) { c.ReturnValueOf(Self(s)->GetOmega(I(c, 0))); });
  b.Method("CalcOmega", [](void* s, MethodCall& c) { c.ReturnValueOf(Self(s)->CalcOmega(V(c, 0), F(c, 1))); });
  b.Method("CalcVelocity", [](void* s, MethodCall& c) { c.ReturnValueOf(Self(s)->CalcVelocity(V(c, 0), F(c, 1))); });
  b.Method("GetMass", [](void* s, MethodCall& c) { c.ReturnNumber(Self(s)->GetMass()); });
  b.Method("SetMass", [](void* s, MethodCall& c) { Self(s)->SetMass(F(c, 0)); });
  // These methods take no arguments, so the call object is left unused.
  b.Method("Reset", [](void* s, MethodCall&) { Self(s)->Reset(); });
  b.Method("Fix", [](void* s, MethodCall&) { Self(s)->Fix(); });
  b.Method("SetFriction", [](void* s, MethodCall& c) { Self(s)->SetFriction(F(c, 0), F(c, 1)); });
  b.Method("SetDamping", [](void* s, MethodCall& c) { Self(s)->SetDamping(F(c, 0), F(c, 1)); });
  b.Method("SetAutoSleepMode", [](void* s, MethodCall& c) { Self(s)->SetAutoSleepMode(I(c, 0)); });
  b.Method("Freeze", [](void* s, MethodCall&) { Self(s)->Freeze(); });
  b.Method("Unfreeze", [](void* s, MethodCall&) { Self(s)->Unfreeze(); });
  b.Method("Frozen", [](void* s, MethodCall& c) { c.ReturnNumber(Self(s)->Frozen()); });
  b.Method("Active", [](void* s, MethodCall& c) { c.ReturnNumber(Self(s)->Active()); });
  // The mode is read as an int, and SetGravityMode then stores it as a float.
  b.Method("SetGravityMode", [](void* s, MethodCall& c) { Self(s)->SetGravityMode(I(c, 0)); });
  b.Method("SetElasticity", [](void* s, MethodCall& c) { Self(s)->SetElasticity(F(c, 0)); });
  b.Method("SetSoftness", [](void* s, MethodCall& c) { Self(s)->SetSoftness(F(c, 0)); });
  b.Method("SetBuoyancyMode", [](void* s, MethodCall& c) { Self(s)->SetBuoyancyMode(I(c, 0)); });
  b.Method("SetSweptCollisionMode", [](void* s, MethodCall& c) { Self(s)->SetSweptCollisionMode(I(c, 0)); });
  b.Method("GetSweptCollisionMode", [](void* s, MethodCall& c) { c.ReturnNumber(Self(s)->GetSweptCollisionMode()); });
}

}  // namespace

// Builds the descriptor with TEntity as its base, registering the fields first and the methods
// after them.
const ClassInfo& TBody::StaticClass() {
  return DescribeClass<TBody, TEntity>("TBody", [](ClassBuilder<TBody>& b) {
    DescribeFields(b);
    DescribeMethods(b);
  });
}

}  // namespace engine
