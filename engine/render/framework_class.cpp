// The class descriptors of TLayer, TFramework and TFrameworkCommands: what
// scripts see. A layer shows its world and camera; a framework its fields
// and every operation but Create; TFrameworkCommands has no instances of its
// own use and offers the framework commands as its methods.
#include "engine/material/material.h"
#include "engine/render/camera.h"
#include "engine/render/framework_commands.h"
#include "engine/render/renderer.h"
#include "engine/scene/listener.h"
#include "engine/scene/world.h"

namespace engine {

namespace {

// Turns the opaque self pointer a method receives back into its framework, through the builder's
// own conversion, so each TFramework method below can call the member function.
TFramework* Self(void* self) { return ClassBuilder<TFramework>::Self(self); }
float F(MethodCall& c, int i) { return static_cast<float>(c.NumberArg(i)); }
int I(MethodCall& c, int i) { return static_cast<int>(c.NumberArg(i)); }

// These adapters give a free command with a fixed parameter list the (self, call) shape that
// Method takes. The command is a template argument, so each instantiation is a separate function.
// The self pointer is ignored because the commands find the current framework themselves.
template <void (*Command)(float)>
void FloatCommand(void*, MethodCall& c) {
  Command(F(c, 0));
}

template <void (*Command)(int)>
void IntCommand(void*, MethodCall& c) {
  Command(I(c, 0));
}

// Arguments 0 and 1 become the command's two floats in that order, for example the near and far
// values of a range.
template <void (*Command)(float, float)>
void PairCommand(void*, MethodCall& c) {
  Command(F(c, 0), F(c, 1));
}

template <void (*Command)()>
void PlainCommand(void*, MethodCall&) {
  Command();
}

template <void (*Command)(const TVec4&)>
void ColorCommand(void*, MethodCall& c) {
  Command(c.ValueArgOf<TVec4>(0));
}

void DescribeCommands(ClassBuilder<TFrameworkCommands>& b) {
  // Create's Ref is a temporary that ends with this statement. The object outlives it because a
  // framework that was made is the current one, held by the current-framework slot. A failed
  // creation hands ReturnObject a null pointer.
  b.Method("CreateFramework", [](void*, MethodCall& c) { c.ReturnObject(framework::CreateFramework().get()); });
  // The argument is taken as a framework reference, so this path has no nil case, unlike
  // SetSkybox.
  b.Method("FreeFramework", [](void*, MethodCall& c) { framework::FreeFramework(c.ObjectArgOf<TFramework>(0)); });
  b.Method("RenderFramework", &PlainCommand<&framework::RenderFramework>);
  b.Method("UpdateFramework", &PlainCommand<&framework::UpdateFramework>);
  b.Method("ResetFramework", &PlainCommand<&framework::ResetFramework>);
  b.Method("SetStats", &IntCommand<&framework::SetStats>);
  b.Method("SetZoom", &FloatCommand<&framework::SetZoom>);
  b.Method("SetBackgroundColor", &ColorCommand<&framework::SetBackgroundColor>);
  b.Method("SetBackgroundMode", &IntCommand<&framework::SetBackgroundMode>);
  // A material or nil.
  b.Method("SetSkybox", [](void*, MethodCall& c) {
    // ObjectArg is tested first because ObjectArgOf yields a reference, so nil reaches the command
    // as a null material.
    framework::SetSkybox(c.ObjectArg(0) ? &c.ObjectArgOf<TMaterial>(0) : nullptr);
  });
  b.Method("SetDistanceFog", &IntCommand<&framework::SetDistanceFog>);
  b.Method("SetDistanceFogColor", &ColorCommand<&framework::SetDistanceFogColor>);
  b.Method("SetDistanceFogAngle", &PairCommand<&framework::SetDistanceFogAngle>);
  b.Method("SetDistanceFogRange", &PairCommand<&framework::SetDistanceFogRange>);
  b.Method("SetBloom", &IntCommand<&framework::SetBloom>);
  b.Method("SetNearDOF", &IntCommand<&framework::SetNearDOF>);
  b.Method("SetFarDOF", &IntCommand<&framework::SetFarDOF>);
  b.Method("SetNearDOFStrength", &FloatCommand<&framework::SetNearDOFStrength>);
  b.Method("SetFarDOFStrength", &FloatCommand<&framework::SetFarDOFStrength>);
  b.Method("SetNearDOFRange", &PairCommand<&framework::SetNearDOFRange>);
  b.Method("SetFarDOFRange", &PairCommand<&framework::SetFarDOFRange>);
  b.Method("SetContrast", &FloatCommand<&framework::SetContrast>);
  b.Method("SetBrightness", &FloatCommand<&framework::SetBrightness>);
  b.Method("SetSaturation", &FloatCommand<&framework::SetSaturation>);
  b.Method("SetHDR", &IntCommand<&framework::SetHDR>);
  b.Method("SetGodRays", &IntCommand<&framework::SetGodRays>);
  b.Method("SetSSAO", &IntCommand<&framework::SetSSAO>);
  b.Method("SetAntialias", &IntCommand<&framework::SetAntialias>);
  b.Method("SetWater", &IntCommand<&framework::SetWater>);
  b.Method("SetWaterWaveSpeed", &FloatCommand<&framework::SetWaterWaveSpeed>);
  b.Method("SetWaterHeight", &FloatCommand<&framework::SetWaterHeight>);
  // A second colour of nil keeps the underwater fog colour.
  b.Method("SetWaterColor", [](void*, MethodCall& c) {
    // A call with a single argument gives a null pointer here without asking ValueArg at all.
    const void* second = c.ArgCount() > 1 ? c.ValueArg(1, TVec4::StaticClass()) : nullptr;
    const auto* submersion = static_cast<const TVec4*>(second);
    framework::SetWaterColor(c.ValueArgOf<TVec4>(0), submersion);
  });
  b.Method("SetWaterSoftness", &FloatCommand<&framework::SetWaterSoftness>);
  b.Method("SetWaterVisibility", &PairCommand<&framework::SetWaterVisibility>);
  b.Method("SetReflectionElements", &IntCommand<&framework::SetReflectionElements>);
  b.Method("SetWaterAmplitude", &FloatCommand<&framework::SetWaterAmplitude>);
  b.Method("SetWireframe", &IntCommand<&framework::SetWireframe>);
}

}  // namespace

const ClassInfo& TLayer::StaticClass() {
  // Only the two fields are registered; a layer offers scripts no methods.
  return DescribeClass<TLayer, Object>("TLayer", [](auto& b) {
    b.template Field<&TLayer::world>("world");
    b.template Field<&TLayer::camera>("camera");
  });
}

const ClassInfo& TFramework::StaticClass() {
  // Each method turns self into the framework and calls the virtual member, so an override runs.
  // Create is left out; scripts make frameworks through CreateFramework.
  return DescribeClass<TFramework, Object>("TFramework", [](auto& b) {
    b.template Field<&TFramework::background>("background");
    b.template Field<&TFramework::main>("main");
    b.template Field<&TFramework::transparency>("transparency");
    b.template Field<&TFramework::renderer>("renderer");
    b.template Field<&TFramework::statsEnabled>("statsEnabled");
    b.template Field<&TFramework::listener>("listener");
    b.Method("Free", [](void* s, MethodCall&) { Self(s)->Free(); });
    b.Method("Reset", [](void* s, MethodCall&) { Self(s)->Reset(); });
    b.Method("SetZoom", [](void* s, MethodCall& c) { Self(s)->SetZoom(F(c, 0)); });
    // The mode goes through I, so 2.7 sets mode 2.
    b.Method("SetStats", [](void* s, MethodCall& c) { Self(s)->SetStats(I(c, 0)); });
    b.Method("Update", [](void* s, MethodCall&) { Self(s)->Update(); });
    b.Method("Render", [](void* s, MethodCall&) { Self(s)->Render(); });
  });
}

// Its methods are the command adapters from DescribeCommands, none of which uses self.
const ClassInfo& TFrameworkCommands::StaticClass() {
  return DescribeClass<TFrameworkCommands, Object>("TFrameworkCommands", [](auto& b) { DescribeCommands(b); });
}

}  // namespace engine
