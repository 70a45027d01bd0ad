/*
 * Each function forwards straight to one TBody member or field, adding no checks or conversions of
 * its own.
 */
#include "engine/scene/body_commands.h"

namespace engine::scene {

void FreezeBody(TBody& b) { b.Freeze(); }
void UnfreezeBody(TBody& b) { b.Freeze(); }
int BodyFrozen(const TBody& b) { return b.Frozen(); }
int BodyActive(const TBody& b) { return b.Active(); }
void ResetBody(TBody& b) { b.Reset(); }
float GetBodyMass(const TBody& b) { return b.mass; }

}  // namespace engine::scene
