// TLight's class descriptor: the fields and operations scripts and shaders
// see. The camera's and the entity's own operations reach the light's
// overrides through their descriptors.
#include "engine/mesh/mesh.h"
#include "engine/render/buffer.h"
#include "engine/render/light.h"
#include "engine/texture/texture.h"

namespace engine {

namespace {

// Each method lambda below receives its receiver untyped; this turns it back into the light
// through the builder.
TLight* Self(void* self) { return ClassBuilder<TLight>::Self(self); }
float F(MethodCall& c, int i) { return static_cast<float>(c.NumberArg(i)); }
int I(MethodCall& c, int i) { return static_cast<int>(c.NumberArg(i)); }

// Each member is registered by member pointer under the name scripts and shaders use.
void DescribeFields(ClassBuilder<TLight>& b) {
  b.Field<&TLight::projectionmode>("projectionmode");
  b.Field<&TLight::shadowbuffer>("shadowbuffer");
  b.Field<&TLight::shadowbuffer2>("shadowbuffer2");
  b.Field<&TLight::staticshadowbuffer>("staticshadowbuffer");
  b.Field<&TLight::drawShadowNeeded>("drawShadowNeeded");
  b.Field<&TLight::range>("range");
  b.Field<&TLight::offset>("offset");
  b.Field<&TLight::muloffset>("muloffset");
  b.Field<&TLight::slot>("slot");
  b.Field<&TLight::shadowmap>("shadowmap");
  b.Field<&TLight::shadowMapResolution>("shadowMapResolution");
  b.Field<&TLight::castTerrainShadows>("castTerrainShadows");
  b.Field<&TLight::castMeshLayerShadows>("castMeshLayerShadows");
  b.Field<&TLight::outerconeangle>("outerconeangle");
  b.Field<&TLight::innerconeangle>("innerconeangle");
  b.Field<&TLight::shadowsoftness>("shadowsoftness");
  b.Field<&TLight::style>("style");
  b.Field<&TLight::inversesquarefalloff>("inversesquarefalloff");
  b.Field<&TLight::completeUpdateNeeded>("completeUpdateNeeded");
  b.Field<&TLight::intensity>("intensity");
  // The member has a trailing underscore because static is a C++ keyword; scripts still see the
  // plain name.
  b.Field<&TLight::static_>("static");
  b.Field<&TLight::updatevolumesneeded>("updatevolumesneeded");
  b.Field<&TLight::staticmode>("staticmode");
}

// Each lambda reads its arguments by position, calls the light, and hands back a number only where
// the light's result is one; the void operations return nothing to the caller.
void DescribeMethods(ClassBuilder<TLight>& b) {
  b.Method("GetShadowmapSize", [](void* s, MethodCall& c) { c.ReturnNumber(Self(s)->GetShadowmapSize()); });
  b.Method("SetShadowmapSize", [](void* s, MethodCall& c) { c.ReturnNumber(Self(s)->SetShadowmapSize(I(c, 0))); });
  b.Method("CalculateProjectionMatrix", [](void* s, MethodCall&) { Self(s)->CalculateProjectionMatrix(); });
  b.Method("DoNewStuff", [](void* s, MethodCall&) { Self(s)->DoNewStuff(); });
  b.Method("Refresh", [](void* s, MethodCall& c) {
    // A missing object at argument 0 becomes a null mesh rather than an error, the same call
    // SetLightRange makes.
    Object* o = c.ObjectArg(0);
    auto* mesh = o ? &c.ObjectArgOf<TMesh>(0) : nullptr;
    c.ReturnNumber(Self(s)->Refresh(mesh));
  });
  b.Method("AddMesh", [](void* s, MethodCall& c) { Self(s)->AddMesh(c.ObjectArgOf<TMesh>(0)); });
  b.Method("UpdateAffectedMeshes", [](void* s, MethodCall&) { Self(s)->UpdateAffectedMeshes(); });
  b.Method("ClearAffectedMeshes", [](void* s, MethodCall&) { Self(s)->ClearAffectedMeshes(); });
  b.Method("CreateShadowmap", [](void* s, MethodCall& c) { c.ReturnNumber(Self(s)->CreateShadowmap()); });
  b.Method("SetRange", [](void* s, MethodCall& c) { Self(s)->SetRange(F(c, 0)); });
  b.Method("GetRange", [](void* s, MethodCall& c) { c.ReturnNumber(Self(s)->GetRange()); });
  b.Method("ForceUpdate", [](void* s, MethodCall&) { Self(s)->ForceUpdate(); });
  b.Method("SetConeAngles", [](void* s, MethodCall& c) { Self(s)->SetConeAngles(F(c, 0), F(c, 1)); });
  b.Method("AffectsMesh",
           [](void* s, MethodCall& c) { c.ReturnNumber(Self(s)->AffectsMesh(c.ObjectArgOf<TMesh>(0))); });
  // The point comes as a vector value at argument 0, the float at argument 1.
  b.Method("VolumeContainsPoint", [](void* s, MethodCall& c) {
    c.ReturnNumber(Self(s)->VolumeContainsPoint(c.ValueArgOf<TVec3>(0), F(c, 1)));
  });
  b.Method("GetShadowOffset",
           [](void* s, MethodCall& c) { c.ReturnNumber(Self(s)->GetShadowOffset(I(c, 0), I(c, 1))); });
  b.Method("SetShadowOffset", [](void* s, MethodCall& c) { Self(s)->SetShadowOffset(F(c, 0), F(c, 1), I(c, 2)); });
}

}  // namespace

// The descriptor is built over TCamera's, with the fields registered before the methods.
const ClassInfo& TLight::StaticClass() {
  return DescribeClass<TLight, TCamera>("TLight", [](auto& b) {
    DescribeFields(b);
    DescribeMethods(b);
  });
}

}  // namespace engine
