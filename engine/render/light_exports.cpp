// Exports of the light family, and the two passes of a frame over the
// current world: RenderWorld of the world family (its cameras draw it) and
// RenderLights of the buffer family (the light pass into the current
// buffer). A light lives in its world like every entity: it is not pinned
// and goes with FreeEntity.
#include "engine/core/export_frame.h"
#include "engine/render/buffer.h"
#include "engine/render/light_commands.h"
#include "engine/render/world_render.h"

using namespace engine;

namespace {

TLight& Light(void* handle) { return exports::Arg<TLight>(handle, "light"); }

}  // namespace

ENGINE_EXPORT void* CreatePointLight(float range, void* parent) {
  return exports::Guard([&]() -> void* {
    return exports::ToHandle(engine::CreatePointLight(range, exports::OptArg<TEntity>(parent, "parent")).get());
  });
}

ENGINE_EXPORT void* CreateSpotLight(float range, void* parent) {
  return exports::Guard([&]() -> void* {
    return exports::ToHandle(engine::CreateSpotLight(range, exports::OptArg<TEntity>(parent, "parent")).get());
  });
}

ENGINE_EXPORT void* CreateDirectionalLight(void* parent) {
  return exports::Guard([&]() -> void* {
    return exports::ToHandle(engine::CreateDirectionalLight(exports::OptArg<TEntity>(parent, "parent")).get());
  });
}

ENGINE_EXPORT int LightRange(void* light, float range) {
  return exports::Do([&] { lights::SetLightRange(Light(light), range); });
}

ENGINE_EXPORT float GetLightRange(void* light) {
  return exports::Guard([&] { return lights::GetLightRange(Light(light)); });
}

ENGINE_EXPORT int LightConeAngles(void* light, float inner, float outer) {
  return exports::Do([&] { lights::LightConeAngles(Light(light), inner, outer); });
}

ENGINE_EXPORT int SetShadowmapSize(void* light, int size) {
  return exports::Guard([&] {
    // New maps make textures: a collection point, as texture and buffer
    // creation are, so a host that switches sizes in a loop leaves the maps
    // of its earlier calls to no later collection. It runs on entry, where
    // no engine code is half-way through using an unreferenced object.
    const Ref<TLight> held(&Light(light));
    Collector::Collect();
    return lights::SetShadowmapSize(*held, size);
  });
}

ENGINE_EXPORT int SetShadowOffset(void* light, float offset, float multiplier, int stage) {
  return exports::Do([&] { lights::SetShadowOffset(Light(light), offset, multiplier, stage); });
}

ENGINE_EXPORT int SetShadowSoftness(void* light, float softness) {
  return exports::Do([&] { lights::SetShadowSoftness(Light(light), softness); });
}

ENGINE_EXPORT int SetShadowDistance(void* light, float distance, int stage) {
  return exports::Do(
      [&] { lights::SetShadowDistance(exports::Arg<TDirectionalLight>(light, "light"), distance, stage); });
}

ENGINE_EXPORT int LightFalloff(void* light, int mode) {
  return exports::Do([&] { lights::LightFalloff(Light(light), mode); });
}

ENGINE_EXPORT int SetShadowQuality(int quality) {
  return exports::Do([&] { lights::SetShadowQuality(quality); });
}

ENGINE_EXPORT int GetShadowQuality(void) {
  return exports::Guard([] { return lights::GetShadowQuality(); });
}

ENGINE_EXPORT int AmbientLight(const float* color) {
  return exports::Do([&] { lights::AmbientLight(exports::VecArg<TVec3>(color, "color")); });
}

ENGINE_EXPORT int RenderLights(void* buffer) {
  return exports::Do([&] { lights::RenderLights(exports::Arg<TBuffer>(buffer, "buffer")); });
}

ENGINE_EXPORT int RenderWorld(int mode) {
  return exports::Do([&] { render::RenderWorld(mode); });
}
