// The material commands: loading materials through the material loader
// registry (shared by resolved path), creating empty ones, the slot and
// callback setters of the exports, and the stipple mask materials draw with.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "engine/material/material.h"

namespace engine {

// Loads a material through the loader registry, shared with every earlier
// load of the same resolved path. Flag 1: quiet. An empty url is null at
// once, without a message; other failures are null with a warning (see
// LoadSharedAsset).
//@lua global TMaterial LoadMaterial(string path) = LoadMaterial(path, 0)
Ref<TMaterial> LoadMaterial(std::string_view url, int flags);

// A new reference with the default state and its first handle; never
// entered in the name map.
//@lua global TMaterial CreateMaterial()
Ref<TMaterial> CreateMaterial();

// Sets a slot's texture (null empties it) and keeps the slot's tag, unlike
// TMaterial::SetTexture. RuntimeError unless 0 <= slot < 32.
//@lua global void SetMaterialTexture(TMaterial& material, TTexture* texture, int slot)
void SetMaterialTexture(TMaterial& material, TTexture* texture, int slot);

// The polygon stipple (screen-door) pattern: 32 rows of 4 bytes, 0x55 in
// even rows and 0xAA in odd ones.
const std::array<std::uint8_t, 128>& StippleMask();

}  // namespace engine
