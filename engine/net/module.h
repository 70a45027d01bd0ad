// Start-up of the net subsystem.
#pragma once

namespace engine::net {
// Registers the subsystem's classes, initialises ENet (deinitialised as a
// shut-down step) and registers the "http" stream protocol. Runs once.
void InitModule();
}  // namespace engine::net
