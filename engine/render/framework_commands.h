// The framework commands: what the exports and the script functions of the
// framework family forward to. All but CreateFramework, FreeFramework and the
// layer accessors act on the current framework (and its renderer); with no
// framework current they do nothing and the getters answer null.
#pragma once

#include "engine/core/class_registry.h"
#include "engine/core/vec4.h"
#include "engine/render/framework.h"

namespace engine {

class TMaterial;

// The framework commands as a class for the script binding: its methods
// are the commands below (scripts see them as global functions).
class TFrameworkCommands : public Object {
  ENGINE_CLASS(TFrameworkCommands)
};

namespace framework {

// A new framework, which becomes current; null when its worlds cannot be
// made (the current framework stays as it was).
Ref<TFramework> CreateFramework();
void FreeFramework(TFramework& fw);
void RenderFramework();
void UpdateFramework();
void ResetFramework();
void SetStats(int mode);
void SetZoom(float zoom);

// The renderer's settings.
void SetBackgroundColor(const TVec4& color);
void SetBackgroundMode(int mode);
void SetSkybox(TMaterial* material);
void SetDistanceFog(int on);
void SetDistanceFogColor(const TVec4& color);
void SetDistanceFogAngle(float x, float y);
void SetDistanceFogRange(float nearRange, float farRange);
void SetBloom(int on);
void SetNearDOF(int on);
void SetFarDOF(int on);
void SetNearDOFStrength(float strength);
void SetFarDOFStrength(float strength);
void SetNearDOFRange(float nearRange, float farRange);
void SetFarDOFRange(float nearRange, float farRange);
void SetContrast(float v);
void SetBrightness(float v);
void SetSaturation(float v);
void SetHDR(int on);
void SetGodRays(int on);
void SetSSAO(int mode);
void SetAntialias(int on);
void SetWater(int on);
void SetWaterWaveSpeed(float speed);
void SetWaterHeight(float height);
// The submersion colour only when one is given.
void SetWaterColor(const TVec4& water, const TVec4* submersion);
void SetWaterSoftness(float softness);
void SetWaterVisibility(float nearRange, float farRange);
void SetReflectionElements(int bits);
void SetWaterAmplitude(float amplitude);
void SetWireframe(int on);

// -1 the background, 1 the transparency, any other index the main layer.
TLayer* GetFrameworkLayer(int index);
TWorld* GetLayerWorld(TLayer& layer);
TCamera* GetLayerCamera(TLayer& layer);
TListener* GetFrameworkListener();

}  // namespace framework
}  // namespace engine
