// Exports of the material family. Created and loaded materials are pinned
// until FreeMaterial unpins them.
#include "engine/core/export_frame.h"
#include "engine/material/material_commands.h"

using namespace engine;

namespace {

// The material exports resolve their handle argument through this, passing "material" as the
// argument's name.
TMaterial& MaterialArg(void* material) { return exports::Arg<TMaterial>(material, "material"); }

}  // namespace

ENGINE_EXPORT void* CreateMaterial(void) {
  // The engine:: prefix picks the engine function, because this export has the same name and using
  // namespace engine is in effect.
  return exports::Guard([] { return exports::Pinned(engine::CreateMaterial()); });
}

ENGINE_EXPORT int SetMaterialCallback(void* material, void* callback, int id) {
  // Do wraps a call with no result and still returns an int to the host.
  return exports::Do([&] { MaterialArg(material).SetCallback(callback, id); });
}

ENGINE_EXPORT int SetMaterialColor(void* material, const float* color) {
  return exports::Guard([&] {
    TMaterial& m = MaterialArg(material);
    // The colour is read as four floats into a TVec4, and the export returns SetColor's result.
    const TVec4 c = exports::MadeVecArg<TVec4>(color, "color");
    return m.SetColor(&c.x);
  });
}

ENGINE_EXPORT void* LoadMaterial(const char* path) {
  // Flags 0 is not quiet, so a failed load warns before the null handle is pinned.
  return exports::Guard([&] { return exports::Pinned(engine::LoadMaterial(exports::Str(path), 0)); });
}

ENGINE_EXPORT const char* MaterialName(void* material) {
  return exports::Guard([&] { return exports::ReturnString(MaterialArg(material).GetName()); });
}

ENGINE_EXPORT int SetMaterialTexture(void* material, void* texture, int slot) {
  // OptArg lets a null texture through, which empties the slot.
  return exports::Do(
      [&] { engine::SetMaterialTexture(MaterialArg(material), exports::OptArg<TTexture>(texture, "texture"), slot); });
}

ENGINE_EXPORT void* GetMaterialTexture(void* material, int slot) {
  return exports::Guard([&] { return exports::ToHandle(MaterialArg(material).GetTexture(slot)); });
}

ENGINE_EXPORT int SetMaterialKey(void* material, const char* key, const char* value) {
  return exports::Guard([&] { return MaterialArg(material).SetKey(exports::Str(key), exports::Str(value)); });
}

ENGINE_EXPORT const char* GetMaterialKey(void* material, const char* key) {
  // A key the material lacks comes back as the empty default.
  return exports::Guard([&] { return exports::ReturnString(MaterialArg(material).GetKey(exports::Str(key), "")); });
}

ENGINE_EXPORT int SetMaterialShader(void* material, void* shader, int which) {
  return exports::Guard(
      [&] { return MaterialArg(material).SetShader(exports::OptArg<TShader>(shader, "shader"), which); });
}

ENGINE_EXPORT void* GetMaterialShader(void* material, int which) {
  return exports::Guard([&] { return exports::ToHandle(MaterialArg(material).GetShader(which)); });
}

// Unpin takes the raw pointer without resolving it through MaterialArg.
ENGINE_EXPORT int FreeMaterial(void* material) { return exports::Unpin(material); }
