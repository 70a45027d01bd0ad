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
//@lua include engine/material/material.h
//@lua class static noclass
class TFrameworkCommands : public Object {
  ENGINE_CLASS(TFrameworkCommands)
 public:
  //@lua TFramework CreateFramework() = framework::CreateFramework()
  //@lua void FreeFramework(TFramework& framework) = framework::FreeFramework(framework)
  //@lua void RenderFramework() = framework::RenderFramework()
  //@lua void UpdateFramework() = framework::UpdateFramework()
  //@lua void ResetFramework() = framework::ResetFramework()
  //@lua void SetStats(int mode) = framework::SetStats(mode)
  //@lua void SetZoom(float zoom) = framework::SetZoom(zoom)
  //@lua void SetBackgroundColor(TVec4& color) = framework::SetBackgroundColor(color)
  //@lua void SetBackgroundMode(int mode) = framework::SetBackgroundMode(mode)
  //@lua void SetSkybox(TMaterial* material) = framework::SetSkybox(material)
  //@lua void SetDistanceFog(int on) = framework::SetDistanceFog(on)
  //@lua void SetDistanceFogColor(TVec4& color) = framework::SetDistanceFogColor(color)
  //@lua void SetDistanceFogAngle(float x, float y) = framework::SetDistanceFogAngle(x, y)
  //@lua void SetDistanceFogRange(float nearRange, float farRange) = framework::SetDistanceFogRange(nearRange, farRange)
  //@lua void SetNearDOF(int on) = framework::SetNearDOF(on)
  //@lua void SetFarDOF(int on) = framework::SetFarDOF(on)
  //@lua void SetNearDOFStrength(float strength) = framework::SetNearDOFStrength(strength)
  //@lua void SetFarDOFStrength(float strength) = framework::SetFarDOFStrength(strength)
  //@lua void SetNearDOFRange(float nearRange, float farRange) = framework::SetNearDOFRange(nearRange, farRange)
  //@lua void SetFarDOFRange(float nearRange, float farRange) = framework::SetFarDOFRange(nearRange, farRange)
  //@lua void SetBloom(int on) = framework::SetBloom(on)
  //@lua void SetContrast(float contrast) = framework::SetContrast(contrast)
  //@lua void SetSaturation(float saturation) = framework::SetSaturation(saturation)
  //@lua void SetBrightness(float brightness) = framework::SetBrightness(brightness)
  //@lua void SetHDR(int on) = framework::SetHDR(on)
  //@lua void SetGodRays(int on) = framework::SetGodRays(on)
  //@lua void SetSSAO(int mode) = framework::SetSSAO(mode)
  //@lua void SetAntialias(int on) = framework::SetAntialias(on)
  //@lua void SetWater(int on) = framework::SetWater(on)
  //@lua void SetWaterWaveSpeed(float speed) = framework::SetWaterWaveSpeed(speed)
  //@lua void SetWaterHeight(float height) = framework::SetWaterHeight(height)
  //@lua void SetWaterColor(TVec4& water, TVec4* submersion) = framework::SetWaterColor(water, submersion)
  //@lua void SetWaterSoftness(float softness) = framework::SetWaterSoftness(softness)
  //@lua void SetWaterVisibility(float nearRange, float farRange) = framework::SetWaterVisibility(nearRange, farRange)
  //@lua void SetReflectionElements(int bits) = framework::SetReflectionElements(bits)
  //@lua void SetWaterAmplitude(float amplitude) = framework::SetWaterAmplitude(amplitude)
  //@lua void SetWireframe(int on) = framework::SetWireframe(on)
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
