// The texture layer's hooks (see scene/hooks.h for the convention): what a
// texture needs of the renderer, which fills the entry in at its start-up.
#pragma once

namespace engine {
class TTexture;
}  // namespace engine

namespace engine::textures {

struct TextureHooks {
  // Draws the texture as a 2D rectangle on the current buffer (TTexture's
  // Draw). While empty a texture draws nothing.
  void (*drawImage)(TTexture& texture, float x, float y, float width, float height) = nullptr;
};

// The one table (never destroyed).
TextureHooks& Hooks();

}  // namespace engine::textures
