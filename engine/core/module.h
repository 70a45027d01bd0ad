// Start-up of the engine core.
#pragma once

namespace engine::core {
// Registers the core's classes and EndRender steps. Runs once.
void InitModule();
}  // namespace engine::core
