// Start-up of models.
#pragma once

namespace engine::models {
// Registers the folder's classes and start-up state. Runs once.
void InitModule();
}  // namespace engine::models
