// The material layer's hooks (see scene/hooks.h for the convention): what
// the programs' environment needs of the renderer, which fills the entry in
// at its start-up.
#pragma once

namespace engine::materials {

struct MaterialHooks {
  // The size of the current render buffer in pixels, for the buffersize and
  // bufferaspect uniforms. Default: the window's size.
  void (*bufferSize)(int& width, int& height) = nullptr;
};

// The one table (never destroyed).
MaterialHooks& Hooks();

}  // namespace engine::materials
