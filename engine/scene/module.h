// Start-up of the scene subsystem.
#pragma once

namespace engine::scene {
// Registers the subsystem's classes and start-up state. Runs once.
void InitModule();
}  // namespace engine::scene
