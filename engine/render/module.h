// Start-up of the render subsystem.
#pragma once

namespace engine::render {
// Registers the subsystem's classes and start-up state. Runs once.
void InitModule();
}  // namespace engine::render
