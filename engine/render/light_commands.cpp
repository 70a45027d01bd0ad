// The light commands and their script functions.
#include "engine/render/light_commands.h"

#include "engine/core/startup.h"
#include "engine/render/buffer.h"
#include "engine/render/light_pass.h"
#include "engine/scene/world.h"
#include "engine/scene/world_commands.h"
#include "engine/script/script_binding.h"

namespace engine::lights {

void SetLightRange(TLight& light, float range) {
  Ref<TEntity> hold(&light);
  light.SetRange(range);
  light.Refresh(nullptr);
}

float GetLightRange(TLight& light) { return light.GetRange(); }

void LightConeAngles(TLight& light, float inner, float outer) { light.SetConeAngles(inner, outer); }

int SetShadowmapSize(TLight& light, int size) { return light.SetShadowmapSize(size); }

void SetShadowOffset(TLight& light, float offset, float multiplier, int stage) {
  light.SetShadowOffset(offset, multiplier, stage);
}

void SetShadowSoftness(TLight& light, float softness) {
  light.shadowsoftness = softness;
  light.Refresh(nullptr);
}

void SetShadowDistance(TDirectionalLight& light, float distance, int stage) {
  light.SetShadowDistance(distance, stage);
}

void LightFalloff(TLight& light, int mode) { light.inversesquarefalloff = mode; }

void SetShadowQuality(int quality) { render::SetShadowQuality(quality); }

int GetShadowQuality() { return render::ShadowQuality(); }

void AmbientLight(const TVec3& colour) { scene::RequireCurrentWorld().AmbientLight = colour; }

void RenderLights(TBuffer& gbuffer) { render::RenderLights(scene::RequireCurrentWorld(), gbuffer); }

// ---- script functions -------------------------------------------------------------

namespace {

float F(MethodCall& c, int i) { return static_cast<float>(c.NumberArg(i)); }
int I(MethodCall& c, int i) { return static_cast<int>(c.NumberArg(i)); }
TLight& LightArg(MethodCall& c, int i) { return c.ObjectArgOf<TLight>(i); }
TEntity* ParentArg(MethodCall& c, int i) { return c.ObjectArg(i) ? &c.ObjectArgOf<TEntity>(i) : nullptr; }

void RangeFunction(void*, MethodCall& c) { SetLightRange(LightArg(c, 0), F(c, 1)); }

}  // namespace

void InitLights() {
  startup::AddShutdownStep(startup::kShutdownLightShadowMaps, &render::ReleaseLightShadowMaps);
  using script::RegisterMethod;
  RegisterMethod(nullptr, "CreatePointLight",
                 [](void*, MethodCall& c) { c.ReturnObject(CreatePointLight(F(c, 0), ParentArg(c, 1)).get()); });
  RegisterMethod(nullptr, "CreateSpotLight",
                 [](void*, MethodCall& c) { c.ReturnObject(CreateSpotLight(F(c, 0), ParentArg(c, 1)).get()); });
  RegisterMethod(nullptr, "CreateDirectionalLight",
                 [](void*, MethodCall& c) { c.ReturnObject(CreateDirectionalLight(ParentArg(c, 0)).get()); });
  RegisterMethod(nullptr, "SetLightRange", &RangeFunction);
  RegisterMethod(nullptr, "LightRange", &RangeFunction);
  RegisterMethod(nullptr, "GetLightRange", [](void*, MethodCall& c) { c.ReturnNumber(GetLightRange(LightArg(c, 0))); });
  RegisterMethod(nullptr, "LightConeAngles",
                 [](void*, MethodCall& c) { LightConeAngles(LightArg(c, 0), F(c, 1), F(c, 2)); });
  RegisterMethod(nullptr, "SetShadowmapSize",
                 [](void*, MethodCall& c) { c.ReturnNumber(SetShadowmapSize(LightArg(c, 0), I(c, 1))); });
  RegisterMethod(nullptr, "SetShadowOffset",
                 [](void*, MethodCall& c) { SetShadowOffset(LightArg(c, 0), F(c, 1), F(c, 2), I(c, 3)); });
  RegisterMethod(nullptr, "SetShadowSoftness",
                 [](void*, MethodCall& c) { SetShadowSoftness(LightArg(c, 0), F(c, 1)); });
  RegisterMethod(nullptr, "SetShadowDistance", [](void*, MethodCall& c) {
    SetShadowDistance(c.ObjectArgOf<TDirectionalLight>(0), F(c, 1), I(c, 2));
  });
  RegisterMethod(nullptr, "LightFalloff", [](void*, MethodCall& c) { LightFalloff(LightArg(c, 0), I(c, 1)); });
  RegisterMethod(nullptr, "SetShadowQuality", [](void*, MethodCall& c) { SetShadowQuality(I(c, 0)); });
  RegisterMethod(nullptr, "GetShadowQuality", [](void*, MethodCall& c) { c.ReturnNumber(GetShadowQuality()); });
  RegisterMethod(nullptr, "AmbientLight", [](void*, MethodCall& c) { AmbientLight(c.ValueArgOf<TVec3>(0)); });
  RegisterMethod(nullptr, "RenderLights", [](void*, MethodCall& c) {
    RenderLights(c.ObjectArgOf<TBuffer>(0));
    c.ReturnNumber(0);
  });
}

}  // namespace engine::lights
