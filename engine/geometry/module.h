// Start-up of the geometry subsystem.
#pragma once

namespace engine::geometry {
// Registers the subsystem's classes and start-up state. Runs once.
void InitModule();
}  // namespace engine::geometry
