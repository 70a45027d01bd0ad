// Exports of the library frame: shut-down, object validity and collection.
#include "engine/core/export_frame.h"
#include "engine/core/pinned.h"
#include "engine/core/startup.h"

using namespace engine;

ENGINE_EXPORT int EndRender(void) {
  return exports::Do([] { startup::RunShutdownSteps(); });
}

ENGINE_EXPORT int ObjectValid(void* object) {
  return exports::Guard([&] { return pinned::IsPinned(object) ? 1 : 0; });
}

ENGINE_EXPORT int GCCollect(void) {
  return exports::Do([] { Collector::Collect(); });
}
