// TRenderer's class descriptor. Scripts see the water patch, the
// transparency reflection camera and three water values; of the operations,
// PointSubmerged, Modulate, DrawEffectUnderwater and the setters.
#include "engine/material/material.h"
#include "engine/mesh/mesh.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/texture/texture.h"

namespace engine {

namespace {

// Turns the untyped receiver that a script call carries into the TRenderer that every wrapper
// below calls.
TRenderer* Self(void* self) { return ClassBuilder<TRenderer>::Self(self); }
float F(MethodCall& c, int i) { return static_cast<float>(c.NumberArg(i)); }
// static_cast truncates toward zero, so a script value of 2.9 becomes 2 and -1.5 becomes -1.
int I(MethodCall& c, int i) { return static_cast<int>(c.NumberArg(i)); }

// The setter is a template argument, so each registration below gets its own plain function with
// the member pointer built in. The setter's int result goes back to the script as a number.
template <int (TRenderer::*Setter)(float)>
void FloatSetter(void* s, MethodCall& c) {
  c.ReturnNumber((Self(s)->*Setter)(F(c, 0)));
}

template <int (TRenderer::*Setter)(int)>
void IntSetter(void* s, MethodCall& c) {
  c.ReturnNumber((Self(s)->*Setter)(I(c, 0)));
}

// Reads the first two arguments in order and passes them as floats to the setter's two parameters.
template <int (TRenderer::*Setter)(float, float)>
void PairSetter(void* s, MethodCall& c) {
  c.ReturnNumber((Self(s)->*Setter)(F(c, 0), F(c, 1)));
}

// Registers the setters on the builder that StaticClass passes in. Each script name maps to the
// TRenderer member of the same name.
void DescribeSetters(ClassBuilder<TRenderer>& b) {
  b.Method("SetContrast", &FloatSetter<&TRenderer::SetContrast>);
  b.Method("SetBrightness", &FloatSetter<&TRenderer::SetBrightness>);
  b.Method("SetSaturation", &FloatSetter<&TRenderer::SetSaturation>);
  b.Method("SetHDR", &IntSetter<&TRenderer::SetHDR>);
  b.Method("SetWireFrame", &IntSetter<&TRenderer::SetWireFrame>);
  b.Method("SetCaustics", &IntSetter<&TRenderer::SetCaustics>);
  b.Method("SetBackgroundMode", &IntSetter<&TRenderer::SetBackgroundMode>);
  b.Method("SetDistanceFog", &IntSetter<&TRenderer::SetDistanceFog>);
  b.Method("SetNearDOF", &IntSetter<&TRenderer::SetNearDOF>);
  b.Method("SetFarDOF", &IntSetter<&TRenderer::SetFarDOF>);
  b.Method("SetSSAO", &IntSetter<&TRenderer::SetSSAO>);
  b.Method("SetAntialias", &IntSetter<&TRenderer::SetAntialias>);
  // A material or nil.
  b.Method("SetSkybox", [](void* s, MethodCall& c) {
    // Argument 0 is read as a TMaterial only when it is present. A nil argument reaches SetSkybox
    // as nullptr.
    c.ReturnNumber(Self(s)->SetSkybox(c.ObjectArg(0) ? &c.ObjectArgOf<TMaterial>(0) : nullptr));
  });
  b.Method("SetDistanceFogRange", &PairSetter<&TRenderer::SetDistanceFogRange>);
  b.Method("SetDistanceFogAngle", &PairSetter<&TRenderer::SetDistanceFogAngle>);
  b.Method("SetNearDOFRange", &PairSetter<&TRenderer::SetNearDOFRange>);
  b.Method("SetFarDOFRange", &PairSetter<&TRenderer::SetFarDOFRange>);
  b.Method("SetDistanceFogColor", [](void* s, MethodCall& c) {
    c.ReturnNumber(Self(s)->SetDistanceFogColor(c.ValueArgOf<TVec4>(0)));
  });
  b.Method("SetBackgroundColor", [](void* s, MethodCall& c) {
    c.ReturnNumber(Self(s)->SetBackgroundColor(c.ValueArgOf<TVec4>(0)));
  });
  b.Method("SetBloom", &IntSetter<&TRenderer::SetBloom>);
  b.Method("SetGodRays", &IntSetter<&TRenderer::SetGodRays>);
  b.Method("SetNearDOFStrength", &FloatSetter<&TRenderer::SetNearDOFStrength>);
  b.Method("SetFarDOFStrength", &FloatSetter<&TRenderer::SetFarDOFStrength>);
  b.Method("SetWater", &IntSetter<&TRenderer::SetWater>);
  b.Method("SetWaterWaveSpeed", &FloatSetter<&TRenderer::SetWaterWaveSpeed>);
  b.Method("SetWaterHeight", &FloatSetter<&TRenderer::SetWaterHeight>);
  b.Method("SetWaterColor", [](void* s, MethodCall& c) {
    // The second colour is optional. It is fetched only when ArgCount exceeds 1; with a single
    // argument, SetWaterColor receives nullptr.
    const void* second = c.ArgCount() > 1 ? c.ValueArg(1, TVec4::StaticClass()) : nullptr;
    // ValueArg returns an untyped pointer for the class it was asked for, TVec4, so it is viewed
    // as a TVec4 here.
    const auto* submersion = static_cast<const TVec4*>(second);
    c.ReturnNumber(Self(s)->SetWaterColor(c.ValueArgOf<TVec4>(0), submersion));
  });
  b.Method("SetWaterSoftness", &FloatSetter<&TRenderer::SetWaterSoftness>);
  b.Method("SetWaterVisibility", &PairSetter<&TRenderer::SetWaterVisibility>);
  b.Method("SetWaterAmplitude", &FloatSetter<&TRenderer::SetWaterAmplitude>);
}

}  // namespace

const ClassInfo& TRenderer::StaticClass() {
  // Describes TRenderer with Object as its base; the lambda fills the builder with fields and
  // methods.
  return DescribeClass<TRenderer, Object>("TRenderer", [](auto& b) {
    // These five members are exposed to scripts directly, under their own names.
    b.template Field<&TRenderer::waterpatch>("waterpatch");
    b.template Field<&TRenderer::watertransparencyreflectioncamera>("watertransparencyreflectioncamera");
    b.template Field<&TRenderer::waterenabled>("waterenabled");
    b.template Field<&TRenderer::waterheight>("waterheight");
    b.template Field<&TRenderer::wavespeed>("wavespeed");
    // Reads argument 0 as a TVec3 and returns PointSubmerged's result as a number.
    b.Method("PointSubmerged", [](void* s, MethodCall& c) {
      c.ReturnNumber(Self(s)->PointSubmerged(c.ValueArgOf<TVec3>(0)));
    });
    // A class function: the receiver is not used.
    b.Method("Modulate", [](void*, MethodCall& c) { c.ReturnNumber(TRenderer::Modulate(F(c, 0), F(c, 1))); });
    // Reads both arguments as textures, in order, for DrawEffectUnderwater's two parameters.
    b.Method("DrawEffectUnderwater", [](void* s, MethodCall& c) {
      c.ReturnNumber(Self(s)->DrawEffectUnderwater(c.ObjectArgOf<TTexture>(0), c.ObjectArgOf<TTexture>(1)));
    });
    // The setters are added to the same builder, after the fields and the three operations.
    DescribeSetters(b);
  });
}

}  // namespace engine
