// Start-up of shaders and materials.
#pragma once

namespace engine::materials {
// Registers the folder's classes and start-up state. Runs once.
void InitModule();
}  // namespace engine::materials
