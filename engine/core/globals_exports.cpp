// Exports of the named global variables.
#include "engine/core/export_frame.h"
#include "engine/core/globals.h"

using namespace engine;

ENGINE_EXPORT int SetGlobalNumber(const char* name, float value) {
  return exports::Do([&] { globals::SetNumber(exports::Str(name), value); });
}

ENGINE_EXPORT float GetGlobalNumber(const char* name) {
  return exports::Guard([&] { return globals::GetNumber(exports::Str(name)); });
}

ENGINE_EXPORT int SetGlobalString(const char* name, const char* value) {
  return exports::Do([&] { globals::SetString(exports::Str(name), exports::Str(value)); });
}

ENGINE_EXPORT const char* GetGlobalString(const char* name) {
  return exports::Guard([&]() -> const char* {
    std::string v = globals::GetString(exports::Str(name));
    // An empty string comes back as null rather than as an empty text, so a caller cannot tell a
    // name set to "" from one never set.
    return v.empty() ? nullptr : exports::ReturnString(v);
  });
}

// A handle that ToObject turns into null clears the object part, which drops the whole entry when
// the number and string are empty too.
ENGINE_EXPORT int SetGlobalObject(const char* name, void* object) {
  return exports::Do([&] { globals::SetObject(exports::Str(name), exports::ToObject(object)); });
}

// GetObject gives null for an unknown name; that null is what is passed on to ToHandle.
ENGINE_EXPORT void* GetGlobalObject(const char* name) {
  return exports::Guard([&] { return exports::ToHandle(globals::GetObject(exports::Str(name))); });
}
