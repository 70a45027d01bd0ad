// Exports of the texture family. Textures the host gets are pinned until
// FreeTexture unpins them.
#include "engine/core/export_frame.h"
#include "engine/texture/texture_commands.h"

using namespace engine;

namespace {

// Every export that takes a texture checks it here under the argument name "texture".
TTexture& TextureArg(void* texture) { return exports::Arg<TTexture>(texture, "texture"); }

}  // namespace

ENGINE_EXPORT void* LoadTexture(const char* path) {
  // Flags 0: a failed load is not quiet.
  return exports::Guard([&] { return exports::Pinned(engine::LoadTexture(exports::Str(path), 0)); });
}

ENGINE_EXPORT void* CreateTexture(int width, int height, int format) {
  return exports::Guard([&] {
    // Texture creation is a collection point. It runs here, on entry, where
    // no engine code is half-way through using an unreferenced object.
    Collector::Collect();
    // The collection comes before the new texture exists, so it cannot collect the texture being
    // made.
    return exports::Pinned(engine::CreateTexture(width, height, format));
  });
}

ENGINE_EXPORT int ClampTexture(void* texture, int s, int t, int r) {
  return exports::Guard([&] { return TextureArg(texture).Clamp(s, t, r); });
}

ENGINE_EXPORT int SetTextureQuality(int quality) {
  return exports::Do([&] { engine::SetTextureQuality(quality); });
}

ENGINE_EXPORT int TFilter(int mode) {
  return exports::Do([&] { engine::TFilter(mode); });
}

ENGINE_EXPORT int AFilter(float level) {
  return exports::Do([&] { engine::AFilter(level); });
}

ENGINE_EXPORT int MaxAFilter(void) {
  return exports::Guard([] { return engine::MaxAFilter(); });
}

// The level argument is unused, so this is the recorded width.
ENGINE_EXPORT int TextureWidth(void* texture) {
  return exports::Guard([&] { return TextureArg(texture).Width(0); });
}

ENGINE_EXPORT int TextureHeight(void* texture) {
  return exports::Guard([&] { return TextureArg(texture).Height(0); });
}

ENGINE_EXPORT int TextureFilter(void* texture, int mode) {
  return exports::Guard([&] { return TextureArg(texture).SetFilter(mode); });
}

// Name gives a temporary std::string, so the pointer returned comes from ReturnString, not from
// it.
ENGINE_EXPORT const char* TextureName(void* texture) {
  return exports::Guard([&] { return exports::ReturnString(TextureArg(texture).Name()); });
}

ENGINE_EXPORT int BindTexture(void* texture, int unit) {
  // OptArg accepts a null texture, which unbinds every target on the unit.
  return exports::Do([&] { engine::BindTexture(exports::OptArg<TTexture>(texture, "texture"), unit); });
}

ENGINE_EXPORT int MaxTextureUnits(void) {
  return exports::Guard([] { return engine::MaxTextureUnits(); });
}

// The only export not wrapped in Guard or Do.
ENGINE_EXPORT int FreeTexture(void* texture) { return exports::Unpin(texture); }
