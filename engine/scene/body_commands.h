// The command layer over rigid bodies that has no export of its own: what
// the script functions of the body family forward to.
#pragma once

#include "engine/scene/body.h"

namespace engine::scene {

// The script functions of the body family (the exports' forms, vectors as
// objects and results returned).
//@lua global TVec3 GetBodyVelocity(TBody& body, int global) = body.GetVelocity(global)
//@lua global TVec3 GetBodyOmega(TBody& body, int global) = body.GetOmega(global)
//@lua global void SetBodyMass(TBody& body, float mass) = body.SetMass(mass)
//@lua global float GetBodyMass(TBody& body) = GetBodyMass(body)
//@lua global void SweptCollision(TBody& body, int mode) = body.SetSweptCollisionMode(mode)
//@lua global void SetBodyGravityMode(TBody& body, int mode) = body.SetGravityMode(mode)
//@lua global void SetBodyStepMode(TBody& body, int mode) = body.stepmode = mode
//@lua global void SetBodyElasticity(TBody& body, float elasticity) = body.SetElasticity(elasticity)
//@lua global void SetBodySoftness(TBody& body, float softness) = body.SetSoftness(softness)
//@lua global void SetBodyFriction(TBody& body, float staticFriction, float kineticFriction)
//@+ = body.SetFriction(staticFriction, kineticFriction)
//@lua global void SetBodyDamping(TBody& body, float linear, float angular) = body.SetDamping(linear, angular)
//@lua global void SetBodyBuoyancyMode(TBody& body, int mode) = body.SetBuoyancyMode(mode)
//@lua global void FreezeBody(TBody& body)
void FreezeBody(TBody& b);
// Puts the body to sleep, like FreezeBody: scripts written for it rely on
// that. The velocity, omega and force setters are what wake a body.
//@lua global void UnfreezeBody(TBody& body)
void UnfreezeBody(TBody& b);
//@lua global int BodyFrozen(TBody& body)
int BodyFrozen(const TBody& b);
// 1 while the physics library reports the body awake.
//@lua global int BodyActive(TBody& body)
int BodyActive(const TBody& b);
//@lua global void ResetBody(TBody& body)
void ResetBody(TBody& b);
// The mass as last set, not read back from the physics library.
float GetBodyMass(const TBody& b);

}  // namespace engine::scene
