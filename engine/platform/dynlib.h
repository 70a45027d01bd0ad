// Dynamic libraries loaded by name. The engine's own stand-in libraries sit
// beside the engine's binary and are found there first; other names go to the
// system's search.
#pragma once

#include <string>

namespace engine::platform {

// The folder of the binary that holds the engine (libengine.so, or the
// program the engine is linked into), without a trailing "/".
const std::string& EngineFolder();

// Loads a library: a name without "/" is tried in the engine's folder, then
// by bare name through the system's search; a name with "/" is used as it
// stands. Null when it does not load (LibraryError() tells why).
void* OpenLibrary(const std::string& name);
// The address of an exported symbol, or null.
void* LibrarySymbol(void* library, const char* name);
void CloseLibrary(void* library);
// The reason the last OpenLibrary failed.
std::string LibraryError();

}  // namespace engine::platform
