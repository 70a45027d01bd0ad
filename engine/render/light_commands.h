// The light commands: what the exports and the script functions of the
// light family forward to. Lights are entities of the current world, freed
// with FreeEntity; colours come through EntityColor.
#pragma once

#include "engine/core/vec3.h"
#include "engine/render/directional_light.h"
#include "engine/render/point_light.h"
#include "engine/render/spot_light.h"

namespace engine {

class TBuffer;

namespace lights {

// SetRange, then a refresh (LightRange is the same command).
void SetLightRange(TLight& light, float range);
float GetLightRange(TLight& light);
// Inner and outer cone half-angles in degrees.
void LightConeAngles(TLight& light, float inner, float outer);
// 1, or 0 when the maps of that size cannot be made (the light then casts
// no shadow).
int SetShadowmapSize(TLight& light, int size);
// A stage outside 0 to 3 is ignored.
void SetShadowOffset(TLight& light, float offset, float multiplier, int stage);
void SetShadowSoftness(TLight& light, float softness);
void SetShadowDistance(TDirectionalLight& light, float distance, int stage);
// 1: inverse-square fall-off.
void LightFalloff(TLight& light, int mode);
// 1 to 3 are kept, any other value gives 0; no light is refreshed.
void SetShadowQuality(int quality);
int GetShadowQuality();
// The current world's ambient light.
void AmbientLight(const TVec3& colour);
// The light pass of the current world into the current buffer from a
// geometry buffer.
void RenderLights(TBuffer& gbuffer);

// Registers the commands as script functions and EndRender's release of
// the lights' shadow maps. Part of the render module's start-up.
void InitLights();

}  // namespace lights
}  // namespace engine
