// Exports of the scene family: reading a ZNE scene file.
#include "engine/core/export_frame.h"
#include "engine/scenefile/scene_commands.h"

using namespace engine;

ENGINE_EXPORT void* LoadScene(const char* path) {
  return exports::Guard([&] {
    const std::string p = exports::Str(path);
    return exports::ToHandle(engine::LoadScene(p).get());
  });
}
