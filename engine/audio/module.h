// Start-up of the audio subsystem.
#pragma once

namespace engine::audio {
// Registers the subsystem's classes and start-up state. Runs once.
void InitModule();
}  // namespace engine::audio
