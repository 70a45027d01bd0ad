// Start-up of the terrain subsystem.
#pragma once

namespace engine::terrain {
// Registers the subsystem's classes and start-up state. Runs once.
void InitModule();
}  // namespace engine::terrain
