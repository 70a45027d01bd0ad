// The light commands.
#include "engine/render/light_commands.h"

#include "engine/core/startup.h"
#include "engine/render/buffer.h"
#include "engine/render/light_pass.h"
#include "engine/scene/world.h"
#include "engine/scene/world_commands.h"

namespace engine::lights {

// The reference keeps the light held across both SetRange and Refresh.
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

// The softness is written straight to the field, then refreshed with no mesh, as SetLightRange
// does.
void SetShadowSoftness(TLight& light, float softness) {
  light.shadowsoftness = softness;
  light.Refresh(nullptr);
}

void SetShadowDistance(TDirectionalLight& light, float distance, int stage) {
  light.SetShadowDistance(distance, stage);
}

// The mode is stored unchecked and, unlike range and softness, without a refresh.
void LightFalloff(TLight& light, int mode) { light.inversesquarefalloff = mode; }

void SetShadowQuality(int quality) { render::SetShadowQuality(quality); }

int GetShadowQuality() { return render::ShadowQuality(); }

void AmbientLight(const TVec3& colour) { scene::RequireCurrentWorld().AmbientLight = colour; }

void RenderLights(TBuffer& gbuffer) { render::RenderLights(scene::RequireCurrentWorld(), gbuffer); }

// The release runs as the shutdown step kShutdownLightShadowMaps.
void InitLights() {
  startup::AddShutdownStep(startup::kShutdownLightShadowMaps, &render::ReleaseLightShadowMaps);
}

}  // namespace engine::lights
