// Start-up of the script interface.
#pragma once

namespace engine::glue {
// Enters the generated table's registration among the binding's pre
// routines: it runs when the first script state is set up. Runs once.
void InitModule();
}  // namespace engine::glue
