// Exports of the library frame: shut-down, object validity, collection and
// the plain Free exports that only unpin.
#include "engine/core/export_frame.h"
#include "engine/core/pinned.h"
#include "engine/core/startup.h"

using namespace engine;

ENGINE_EXPORT int EndRender(void) {
  return exports::Guard([] {
    startup::RunShutdownSteps();
    return 0;
  });
}

ENGINE_EXPORT int ObjectValid(void* object) {
  return exports::Guard([&] { return pinned::IsPinned(object) ? 1 : 0; });
}

ENGINE_EXPORT int GCCollect(void) {
  return exports::Guard([] {
    Collector::Collect();
    return 0;
  });
}

namespace {
int UnpinOnly(void* object) {
  return exports::Guard([&] {
    // Membership is decided by the pointer's value: an object that is not
    // pinned (already freed) is left alone and never dereferenced.
    if (pinned::IsPinned(object)) pinned::Unpin(exports::ToObject(object));
    return 0;
  });
}
}  // namespace

ENGINE_EXPORT int FreeTexture(void* texture) { return UnpinOnly(texture); }
ENGINE_EXPORT int FreeShader(void* shader) { return UnpinOnly(shader); }
ENGINE_EXPORT int FreeFont(void* font) { return UnpinOnly(font); }
ENGINE_EXPORT int FreeBuffer(void* buffer) { return UnpinOnly(buffer); }
ENGINE_EXPORT int FreeMaterial(void* material) { return UnpinOnly(material); }
