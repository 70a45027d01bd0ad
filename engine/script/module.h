// Start-up of the script subsystem.
#pragma once

namespace engine::script {
// Registers the subsystem's classes and start-up state. Runs once.
void InitModule();
}  // namespace engine::script
