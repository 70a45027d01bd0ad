// Exports of the mesh loading family.
#include "engine/core/export_frame.h"
#include "engine/mesh/mesh.h"
#include "engine/mesh/mesh_loading.h"

using namespace engine;

ENGINE_EXPORT void* LoadMesh(const char* path, void* parent) {
  return exports::Guard([&]() -> void* {
    // Flags 0: a path that does not resolve logs a warning, and the file's cached master is
    // shared.
    Ref<TMesh> mesh = engine::LoadMesh(exports::Str(path), exports::OptArg<TEntity>(parent, "parent"), 0);
    return exports::ToHandle(mesh.get());
  });
}
