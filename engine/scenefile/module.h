// Start-up of the scene file reader.
#pragma once

namespace engine::scenefile {
// Registers the script function LoadScene. Runs once.
void InitModule();
}  // namespace engine::scenefile
