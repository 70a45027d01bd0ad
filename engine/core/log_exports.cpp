// Exports of the log.
#include "engine/core/export_frame.h"
#include "engine/core/log.h"

using namespace engine;

ENGINE_EXPORT int AppLogMode(int mode) {
  return exports::Guard([&] {
    log::SetMode(mode);
    return 0;
  });
}

ENGINE_EXPORT int AppLog(const char* text, int flags) {
  return exports::Guard([&] {
    log::AppLog(exports::Str(text), flags);
    return 0;
  });
}

ENGINE_EXPORT int Print(const char* text) {
  return exports::Guard([&] {
    log::Print(exports::Str(text));
    return 0;
  });
}
