/*
 * Implements the material commands. Loading goes through the shared-asset loader with the material
 * loader registry and name map. Creation hands out the first handle on a new reference. The
 * stipple mask is built once, on the first call, and the same array is returned after that.
 */
#include "engine/material/material_commands.h"

#include "engine/core/shared_asset_loading.h"
#include "engine/material/material_loader.h"

namespace engine {

Ref<TMaterial> LoadMaterial(std::string_view url, int flags) {
  if (url.empty()) return nullptr;
  return LoadSharedAsset<TMaterial>(url, flags, "material", TMaterialLoader::Registry(),
                                    TMaterialReference::NameMap());
}

Ref<TMaterial> CreateMaterial() { return New<TMaterialReference>()->Instance(); }

void SetMaterialTexture(TMaterial& material, TTexture* texture, int slot) {
  // The slot is checked before the freed test, so a bad slot on a freed material reports the slot.
  TMaterial::CheckSlot(slot);
  if (!material.reference) RuntimeError("The material has been freed.");
  material.reference->texture[static_cast<std::size_t>(slot)] = texture;
}

const std::array<std::uint8_t, 128>& StippleMask() {
  static const std::array<std::uint8_t, 128> mask = [] {
    std::array<std::uint8_t, 128> m{};
    // Each row fills four bytes at index row * 4 + byte: row 1, byte 2 is m[6] and gets 0xAA.
    for (std::size_t row = 0; row < 32; ++row)
      for (std::size_t byte = 0; byte < 4; ++byte) m[row * 4 + byte] = row % 2 == 0 ? 0x55 : 0xAA;
    return m;
  }();
  return mask;
}

}  // namespace engine
