// Start-up of surfaces.
#pragma once

namespace engine::surfaces {
// Registers the folder's classes and start-up state. Runs once.
void InitModule();
}  // namespace engine::surfaces
