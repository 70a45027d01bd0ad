// Start-up of textures.
#pragma once

namespace engine::textures {
// Registers the folder's classes and start-up state. Runs once.
void InitModule();
}  // namespace engine::textures
