/*
 * The framework commands look up the current framework each time they run rather than keeping one.
 * Render, Update and Reset hold the framework in a Ref for the call. Every renderer setting goes
 * through WithRenderer, which holds the current framework's renderer for the call and passes it on
 * by reference. The getters return raw pointers that the framework and its layers keep owning, so
 * they stay good only while those objects still hold them.
 */
#include "engine/render/framework_commands.h"

#include "engine/material/material.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/scene/listener.h"
#include "engine/scene/world.h"

namespace engine::framework {

namespace {

// The current framework's renderer, held for the call; null with none.
Ref<TRenderer> Renderer() {
  // Looked up on every call, so a setting reaches whichever framework is current at that moment.
  TFramework* fw = TFramework::Current();
  // A copy of the Ref, so the renderer survives the call even if its framework drops its own
  // reference meanwhile. It is also null when the framework's renderer was reset.
  return fw ? fw->renderer : nullptr;
}

// Runs a setting on the current renderer, when there is one.
template <class F>
void WithRenderer(F&& set) {
  // The Ref is released once the setting returns.
  if (Ref<TRenderer> r = Renderer()) set(*r);
}

}  // namespace

Ref<TFramework> CreateFramework() { return TFramework::Create(); }
void FreeFramework(TFramework& fw) { fw.Free(); }

void RenderFramework() {
  // The framework is held for the whole call, so a hook that frees it during Render does not end
  // it underneath.
  if (Ref<TFramework> fw{TFramework::Current()}) fw->Render();
}

void UpdateFramework() {
  if (Ref<TFramework> fw{TFramework::Current()}) fw->Update();
}

void ResetFramework() {
  if (Ref<TFramework> fw{TFramework::Current()}) fw->Reset();
}

void SetStats(int mode) {
  // The framework stores the mode as given; no range is checked.
  if (TFramework* fw = TFramework::Current()) fw->SetStats(mode);
}

void SetZoom(float zoom) {
  if (TFramework* fw = TFramework::Current()) fw->SetZoom(zoom);
}

void SetBackgroundColor(const TVec4& color) {
  WithRenderer([&](TRenderer& r) { r.SetBackgroundColor(color); });
}
void SetBackgroundMode(int mode) {
  WithRenderer([&](TRenderer& r) { r.SetBackgroundMode(mode); });
}
// A null material goes on to the renderer unchanged.
void SetSkybox(TMaterial* material) {
  WithRenderer([&](TRenderer& r) { r.SetSkybox(material); });
}
void SetDistanceFog(int on) {
  WithRenderer([&](TRenderer& r) { r.SetDistanceFog(on); });
}
void SetDistanceFogColor(const TVec4& color) {
  WithRenderer([&](TRenderer& r) { r.SetDistanceFogColor(color); });
}
void SetDistanceFogAngle(float x, float y) {
  WithRenderer([&](TRenderer& r) { r.SetDistanceFogAngle(x, y); });
}
void SetDistanceFogRange(float nearRange, float farRange) {
  WithRenderer([&](TRenderer& r) { r.SetDistanceFogRange(nearRange, farRange); });
}
void SetBloom(int on) {
  WithRenderer([&](TRenderer& r) { r.SetBloom(on); });
}
void SetNearDOF(int on) {
  WithRenderer([&](TRenderer& r) { r.SetNearDOF(on); });
}
void SetFarDOF(int on) {
  WithRenderer([&](TRenderer& r) { r.SetFarDOF(on); });
}
void SetNearDOFStrength(float strength) {
  WithRenderer([&](TRenderer& r) { r.SetNearDOFStrength(strength); });
}
void SetFarDOFStrength(float strength) {
  WithRenderer([&](TRenderer& r) { r.SetFarDOFStrength(strength); });
}
void SetNearDOFRange(float nearRange, float farRange) {
  WithRenderer([&](TRenderer& r) { r.SetNearDOFRange(nearRange, farRange); });
}
void SetFarDOFRange(float nearRange, float farRange) {
  WithRenderer([&](TRenderer& r) { r.SetFarDOFRange(nearRange, farRange); });
}
void SetContrast(float v) {
  WithRenderer([&](TRenderer& r) { r.SetContrast(v); });
}
void SetBrightness(float v) {
  WithRenderer([&](TRenderer& r) { r.SetBrightness(v); });
}
void SetSaturation(float v) {
  WithRenderer([&](TRenderer& r) { r.SetSaturation(v); });
}
void SetHDR(int on) {
  WithRenderer([&](TRenderer& r) { r.SetHDR(on); });
}
void SetGodRays(int on) {
  WithRenderer([&](TRenderer& r) { r.SetGodRays(on); });
}
void SetSSAO(int mode) {
  WithRenderer([&](TRenderer& r) { r.SetSSAO(mode); });
}
void SetAntialias(int on) {
  WithRenderer([&](TRenderer& r) { r.SetAntialias(on); });
}
void SetWater(int on) {
  WithRenderer([&](TRenderer& r) { r.SetWater(on); });
}
void SetWaterWaveSpeed(float speed) {
  WithRenderer([&](TRenderer& r) { r.SetWaterWaveSpeed(speed); });
}
void SetWaterHeight(float height) {
  WithRenderer([&](TRenderer& r) { r.SetWaterHeight(height); });
}
void SetWaterColor(const TVec4& water, const TVec4* submersion) {
  WithRenderer([&](TRenderer& r) { r.SetWaterColor(water, submersion); });
}
void SetWaterSoftness(float softness) {
  WithRenderer([&](TRenderer& r) { r.SetWaterSoftness(softness); });
}
void SetWaterVisibility(float nearRange, float farRange) {
  WithRenderer([&](TRenderer& r) { r.SetWaterVisibility(nearRange, farRange); });
}
void SetReflectionElements(int bits) {
  // This is the only setting written straight into a renderer field rather than through a setter,
  // so nothing else in the renderer changes with it here.
  WithRenderer([&](TRenderer& r) { r.reflectionrendercomponents = bits; });
}
void SetWaterAmplitude(float amplitude) {
  WithRenderer([&](TRenderer& r) { r.SetWaterAmplitude(amplitude); });
}
void SetWireframe(int on) {
  WithRenderer([&](TRenderer& r) { r.SetWireFrame(on); });
}

// Null when no framework is current. The layer stays owned by the framework, which keeps it until
// Free resets the slot.
TLayer* GetFrameworkLayer(int index) {
  TFramework* fw = TFramework::Current();
  if (!fw) return nullptr;
  if (index == -1) return fw->background.get();
  if (index == 1) return fw->transparency.get();
  return fw->main.get();
}

// Both are null once the layer's Free has run, since Free resets its world and its camera.
TWorld* GetLayerWorld(TLayer& layer) { return layer.world.get(); }
TCamera* GetLayerCamera(TLayer& layer) { return layer.camera.get(); }

// Null with no framework current. The listener was made on the main camera when the framework was
// created.
TListener* GetFrameworkListener() {
  TFramework* fw = TFramework::Current();
  return fw ? fw->listener.get() : nullptr;
}

}  // namespace engine::framework

namespace engine {

const ClassInfo& TFrameworkCommands::StaticClass() {
  return DescribeClass<TFrameworkCommands, Object>("TFrameworkCommands");
}

}  // namespace engine
