// Start-up of the shaders and materials: their classes and the "mat" loader.
#pragma once

namespace engine::geometry {
// Registers the shader and material classes and enters the MAT loader in the
// material loader registry. Called by InitModule.
void InitShadersAndMaterials();
}  // namespace engine::geometry
