// Start-up of the net subsystem.
#pragma once

namespace engine::net {
// Registers the subsystem's classes and start-up state. Runs once.
void InitModule();
}  // namespace engine::net
