// Exports of the abstract paths and the archive passwords.
#include "engine/core/abstract_path.h"
#include "engine/core/export_frame.h"
#include "engine/core/zip_stream.h"

using namespace engine;

ENGINE_EXPORT int RegisterAbstractPath(const char* path) {
  return exports::Guard([&] { return paths::RegisterAbstractPath(exports::Str(path)); });
}

ENGINE_EXPORT const char* AbstractPath(const char* path) {
  return exports::Guard([&] { return exports::ReturnString(paths::AbstractPath(exports::Str(path))); });
}

ENGINE_EXPORT int SetZipStreamPassword(const char* archive, const char* password) {
  return exports::Do([&] { zip::SetPassword(exports::Str(archive), exports::Str(password)); });
}
