/*
 * Writes the text to the log, and to stderr as one flushed line that starts with "Error: " when it
 * is serious.
 */
#include "engine/platform/message_box.h"

#include <cstdio>
#include <string>

#include "engine/core/log.h"

namespace engine::platform {

void MessageBox(std::string_view text, bool serious) {
  log::Print(text);
  std::string line = serious ? "Error: " : "";
  line.append(text);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace engine::platform
