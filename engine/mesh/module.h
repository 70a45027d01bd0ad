// Start-up of meshes.
#pragma once

namespace engine::meshes {
// Registers the folder's classes and start-up state. Runs once.
void InitModule();
}  // namespace engine::meshes
