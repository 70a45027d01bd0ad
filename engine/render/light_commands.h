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
//@lua global void SetLightRange(TLight& light, float range)
//@lua global void LightRange(TLight& light, float range) = SetLightRange(light, range)
void SetLightRange(TLight& light, float range);
//@lua global float GetLightRange(TLight& light)
float GetLightRange(TLight& light);
// Inner and outer cone half-angles in degrees.
//@lua global void LightConeAngles(TLight& light, float inner, float outer)
void LightConeAngles(TLight& light, float inner, float outer);
// 1, or 0 when the maps of that size cannot be made (the light then casts
// no shadow).
//@lua global int SetShadowmapSize(TLight& light, int size)
int SetShadowmapSize(TLight& light, int size);
// A stage outside 0 to 3 is ignored.
//@lua global void SetShadowOffset(TLight& light, float offset, float multiplier, int stage)
void SetShadowOffset(TLight& light, float offset, float multiplier, int stage);
//@lua global void SetShadowSoftness(TLight& light, float softness)
void SetShadowSoftness(TLight& light, float softness);
//@lua global void SetShadowDistance(TDirectionalLight& light, float distance, int stage)
void SetShadowDistance(TDirectionalLight& light, float distance, int stage);
// 1: inverse-square fall-off.
//@lua global void LightFalloff(TLight& light, int mode)
void LightFalloff(TLight& light, int mode);
// 1 to 3 are kept, any other value gives 0; no light is refreshed.
//@lua global void SetShadowQuality(int quality)
void SetShadowQuality(int quality);
//@lua global int GetShadowQuality()
int GetShadowQuality();
// The current world's ambient light.
//@lua global void AmbientLight(TVec3& colour)
void AmbientLight(const TVec3& colour);
// The light pass of the current world into the current buffer from a
// geometry buffer.
//@lua global void RenderLights(TBuffer& gbuffer)
void RenderLights(TBuffer& gbuffer);

// Registers EndRender's release of the lights' shadow maps. Part of the
// render module's start-up.
void InitLights();

}  // namespace lights
}  // namespace engine
