// Exports of the framework family. Colours are copied into new vectors.
#include "engine/core/export_frame.h"
#include "engine/core/pinned.h"
#include "engine/material/material.h"
#include "engine/render/camera.h"
#include "engine/render/framework_commands.h"
#include "engine/scene/listener.h"
#include "engine/scene/world.h"

using namespace engine;

// Pinned turns the new framework into a handle and pins it; FreeFramework below drops that pin. A
// failed creation hands Pinned a null Ref.
ENGINE_EXPORT void* CreateFramework(void) {
  return exports::Guard([] { return exports::Pinned(framework::CreateFramework()); });
}

ENGINE_EXPORT int FreeFramework(void* fw) {
  return exports::Do([&] {
    // f holds its own reference, so dropping the pin on the next line cannot end the framework
    // before FreeFramework runs on it.
    Ref<TFramework> f(&exports::Arg<TFramework>(fw, "framework"));
    pinned::Unpin(f.get());
    framework::FreeFramework(*f);
  });
}

ENGINE_EXPORT int RenderFramework(void) {
  // Render, Update and Reset act on the current framework, so none of them takes a handle.
  return exports::Do([] { framework::RenderFramework(); });
}

ENGINE_EXPORT int UpdateFramework(void) {
  return exports::Do([] {
    // A collection runs before every update on this path; the script binding's UpdateFramework
    // calls the command without one.
    Collector::Collect();
    framework::UpdateFramework();
  });
}

ENGINE_EXPORT int ResetFramework(void) {
  return exports::Do([] { framework::ResetFramework(); });
}

ENGINE_EXPORT int SetStats(int mode) {
  // Forwarded unchecked; the framework stores the mode as given.
  return exports::Do([&] { framework::SetStats(mode); });
}

ENGINE_EXPORT int SetZoom(float zoom) {
  // Each of the three layer cameras that exists takes the zoom.
  return exports::Do([&] { framework::SetZoom(zoom); });
}

ENGINE_EXPORT int SetBackgroundColor(const float* color) {
  return exports::Do([&] { framework::SetBackgroundColor(exports::MadeVecArg<TVec4>(color, "color")); });
}

ENGINE_EXPORT int SetBackgroundMode(int mode) {
  return exports::Do([&] { framework::SetBackgroundMode(mode); });
}

ENGINE_EXPORT int SetSkybox(void* material) {
  // OptArg lets a null handle through, so the renderer receives a null material.
  return exports::Do([&] { framework::SetSkybox(exports::OptArg<TMaterial>(material, "material")); });
}

ENGINE_EXPORT int SetDistanceFog(int on) {
  return exports::Do([&] { framework::SetDistanceFog(on); });
}

ENGINE_EXPORT int SetDistanceFogColor(const float* color) {
  return exports::Do([&] { framework::SetDistanceFogColor(exports::MadeVecArg<TVec4>(color, "color")); });
}

ENGINE_EXPORT int SetDistanceFogAngle(float x, float y) {
  return exports::Do([&] { framework::SetDistanceFogAngle(x, y); });
}

ENGINE_EXPORT int SetDistanceFogRange(float nearRange, float farRange) {
  return exports::Do([&] { framework::SetDistanceFogRange(nearRange, farRange); });
}

ENGINE_EXPORT int SetBloom(int on) {
  return exports::Do([&] { framework::SetBloom(on); });
}

ENGINE_EXPORT int SetNearDOF(int on) {
  return exports::Do([&] { framework::SetNearDOF(on); });
}

ENGINE_EXPORT int SetFarDOF(int on) {
  return exports::Do([&] { framework::SetFarDOF(on); });
}

ENGINE_EXPORT int SetNearDOFStrength(float strength) {
  return exports::Do([&] { framework::SetNearDOFStrength(strength); });
}

ENGINE_EXPORT int SetFarDOFStrength(float strength) {
  return exports::Do([&] { framework::SetFarDOFStrength(strength); });
}

ENGINE_EXPORT int SetNearDOFRange(float nearRange, float farRange) {
  return exports::Do([&] { framework::SetNearDOFRange(nearRange, farRange); });
}

ENGINE_EXPORT int SetFarDOFRange(float nearRange, float farRange) {
  return exports::Do([&] { framework::SetFarDOFRange(nearRange, farRange); });
}

ENGINE_EXPORT int SetContrast(float contrast) {
  return exports::Do([&] { framework::SetContrast(contrast); });
}

ENGINE_EXPORT int SetBrightness(float brightness) {
  return exports::Do([&] { framework::SetBrightness(brightness); });
}

ENGINE_EXPORT int SetSaturation(float saturation) {
  return exports::Do([&] { framework::SetSaturation(saturation); });
}

ENGINE_EXPORT int SetHDR(int on) {
  return exports::Do([&] { framework::SetHDR(on); });
}

ENGINE_EXPORT int SetGodRays(int on) {
  return exports::Do([&] { framework::SetGodRays(on); });
}

ENGINE_EXPORT int SetSSAO(int mode) {
  return exports::Do([&] { framework::SetSSAO(mode); });
}

ENGINE_EXPORT int SetAntialias(int on) {
  return exports::Do([&] { framework::SetAntialias(on); });
}

ENGINE_EXPORT int SetWater(int on) {
  return exports::Do([&] { framework::SetWater(on); });
}

ENGINE_EXPORT int SetWaterWaveSpeed(float speed) {
  return exports::Do([&] { framework::SetWaterWaveSpeed(speed); });
}

ENGINE_EXPORT int SetWaterHeight(float height) {
  return exports::Do([&] { framework::SetWaterHeight(height); });
}

// A null submersion colour keeps the underwater fog colour.
ENGINE_EXPORT int SetWaterColor(const float* water, const float* submersion) {
  return exports::Do([&] {
    // The water colour is required. The submersion pointer may be null, which OptMadeVecArg turns
    // into an empty optional.
    const TVec4 w = exports::MadeVecArg<TVec4>(water, "water");
    const std::optional<TVec4> s = exports::OptMadeVecArg<TVec4>(submersion, "submersion");
    // s lives until the lambda ends, so the pointer into it stays valid for the whole
    // SetWaterColor call.
    framework::SetWaterColor(w, s ? &*s : nullptr);
  });
}

ENGINE_EXPORT int SetWaterSoftness(float softness) {
  return exports::Do([&] { framework::SetWaterSoftness(softness); });
}

ENGINE_EXPORT int SetWaterVisibility(float nearRange, float farRange) {
  return exports::Do([&] { framework::SetWaterVisibility(nearRange, farRange); });
}

ENGINE_EXPORT int SetReflectionElements(int bits) {
  // The bits reach the renderer's field as they are, with no check of their range.
  return exports::Do([&] { framework::SetReflectionElements(bits); });
}

ENGINE_EXPORT int SetWaterAmplitude(float amplitude) {
  return exports::Do([&] { framework::SetWaterAmplitude(amplitude); });
}

ENGINE_EXPORT int SetWireframe(int on) {
  return exports::Do([&] { framework::SetWireframe(on); });
}

ENGINE_EXPORT void* GetFrameworkLayer(int index) {
  // Any index is accepted. With no framework current the command gives null, and ToHandle receives
  // that null.
  return exports::Guard([&] { return exports::ToHandle(framework::GetFrameworkLayer(index)); });
}

ENGINE_EXPORT void* GetLayerWorld(void* layer) {
  // Arg takes the layer handle; the world is null once the layer has been freed.
  return exports::Guard(
      [&] { return exports::ToHandle(framework::GetLayerWorld(exports::Arg<TLayer>(layer, "layer"))); });
}

ENGINE_EXPORT void* GetLayerCamera(void* layer) {
  // As with the world, the camera pointer is null once the layer's Free has reset it.
  return exports::Guard(
      [&] { return exports::ToHandle(framework::GetLayerCamera(exports::Arg<TLayer>(layer, "layer"))); });
}

ENGINE_EXPORT void* GetFrameworkListener(void) {
  // Null with no framework current.
  return exports::Guard([] { return exports::ToHandle(framework::GetFrameworkListener()); });
}
