// The library start-up: every subsystem's module start-up, in order.
#pragma once

namespace engine {
// Runs once; the shared library's load runs it, and in-process tests call it.
void LibraryStartup();
}  // namespace engine
