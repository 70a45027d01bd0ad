/*
 * Starts the engine core. It registers the object, stream, global and entity-data classes and the
 * ten math value classes. It installs the file opener and the "abstract" and "zip" stream
 * protocols, and it adds two shutdown steps: one switches logging off and the other clears the
 * pinned table. All of this runs only when startup::Once("core") returns true.
 */
#include "engine/core/module.h"

#include "engine/core/aabb.h"
#include "engine/core/abstract_path.h"
#include "engine/core/embedded.h"
#include "engine/core/entity_data.h"
#include "engine/core/file_lookup.h"
#include "engine/core/globals.h"
#include "engine/core/line.h"
#include "engine/core/log.h"
#include "engine/core/mat3.h"
#include "engine/core/mat4.h"
#include "engine/core/pinned.h"
#include "engine/core/plane.h"
#include "engine/core/quat.h"
#include "engine/core/solid.h"
#include "engine/core/startup.h"
#include "engine/core/stream.h"
#include "engine/core/vec2.h"
#include "engine/core/vec3.h"
#include "engine/core/vec4.h"
#include "engine/core/zip_stream.h"

namespace engine {

// The class description names TEntityData and gives Object as its parent for the registry.
const ClassInfo& TEntityData::StaticClass() {
  return DescribeClass<TEntityData, Object>("TEntityData");
}

namespace core {

void InitModule() {
  if (!startup::Once("core")) return;
  // Built-in embedded data is registered before any class or stream protocol.
  embedded::RegisterBuiltIn();
  class_registry::Register(Object::StaticClass());
  class_registry::Register(Stream::StaticClass());
  class_registry::Register(MemoryStream::StaticClass());
  class_registry::Register(FileStream::StaticClass());
  class_registry::Register(ZipStream::StaticClass());
  class_registry::Register(TGlobalVar::StaticClass());
  class_registry::Register(TEntityData::StaticClass());
  // The math value classes.
  for (const ClassInfo* c : {&TVec2::StaticClass(), &TVec3::StaticClass(), &TVec4::StaticClass(),
                             &TQuat::StaticClass(), &TLine::StaticClass(), &TPlane::StaticClass(),
                             &TMat3::StaticClass(), &TMat4::StaticClass(), &TAABB::StaticClass(),
                             &TSolid::StaticClass()})
    class_registry::Register(*c);

  // Files are found without regard to case; "abstract::" names go through
  // the path table, "zip::" names into archives.
  streams::SetFileOpener(files::OpenFile);
  streams::RegisterProtocol("abstract", paths::OpenAbstract);
  streams::RegisterProtocol("zip", zip::OpenUrl);

  // Print comes before SetMode(0), so the message goes out under the log mode in effect until
  // then.
  startup::AddShutdownStep(startup::kShutdownLogOff, [] {
    log::Print("Terminate function");
    log::SetMode(0);
  });
  // The pinned table is cleared under its own shutdown key, separate from the log step.
  startup::AddShutdownStep(startup::kShutdownPinnedTable, [] { pinned::Clear(); });
}

}  // namespace core
}  // namespace engine
