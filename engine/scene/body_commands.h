// The command layer over rigid bodies that has no export of its own: what
// the script functions of the body family forward to.
#pragma once

#include "engine/scene/body.h"

namespace engine::scene {

void FreezeBody(TBody& b);
// Puts the body to sleep, like FreezeBody: scripts written for it rely on
// that. The velocity, omega and force setters are what wake a body.
void UnfreezeBody(TBody& b);
int BodyFrozen(const TBody& b);
// 1 while the physics library reports the body awake.
int BodyActive(const TBody& b);
void ResetBody(TBody& b);
// The mass as last set, not read back from the physics library.
float GetBodyMass(const TBody& b);

}  // namespace engine::scene
