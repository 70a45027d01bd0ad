// The platform's message box. Nothing here may wait for a person, so a
// message box becomes one log line plus one line on the standard error stream,
// and returns at once.
#pragma once

#include <string_view>

namespace engine::platform {

// `serious` marks an error box; its stderr line starts with "Error: ".
void MessageBox(std::string_view text, bool serious);

}  // namespace engine::platform
