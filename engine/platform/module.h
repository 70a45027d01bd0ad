// Start-up of the platform layer.
#pragma once

namespace engine::platform {
// Registers the folder's classes. Runs once.
void InitModule();
}  // namespace engine::platform
