// Start-up of the physics binding.
#pragma once

namespace engine::physics {
// Registers the folder's classes and start-up state. Runs once.
void InitModule();
}  // namespace engine::physics
