// Exports of the log.
#include "engine/core/export_frame.h"
#include "engine/core/log.h"

using namespace engine;

// Any mode other than 0 turns logging on.
ENGINE_EXPORT int AppLogMode(int mode) {
  return exports::Do([&] { log::SetMode(mode); });
}

// With flag 2, log::AppLog prints first and then raises an engine error inside Do.
ENGINE_EXPORT int AppLog(const char* text, int flags) {
  return exports::Do([&] { log::AppLog(exports::Str(text), flags); });
}

ENGINE_EXPORT int Print(const char* text) {
  return exports::Do([&] { log::Print(exports::Str(text)); });
}
