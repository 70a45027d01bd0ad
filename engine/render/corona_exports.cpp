// Exports of the corona family. A corona lives in its world like every
// entity: it is not pinned and goes with FreeEntity.
#include "engine/core/export_frame.h"
#include "engine/render/corona.h"

using namespace engine;

ENGINE_EXPORT void* CreateCorona(void* parent) {
  return exports::Guard([&]() -> void* {
    return exports::ToHandle(engine::CreateCorona(exports::OptArg<TEntity>(parent, "parent")).get());
  });
}

ENGINE_EXPORT int SetCoronaRadius(void* corona, float radius1, float radius2) {
  return exports::Do([&] { exports::Arg<TCorona>(corona, "corona").SetRadius(radius1, radius2); });
}
