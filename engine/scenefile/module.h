// Start-up of the scene file reader.
#pragma once

namespace engine::scenefile {
// Nothing to register: the scene reader's script function is in the
// script interface's table. Runs once.
void InitModule();
}  // namespace engine::scenefile
