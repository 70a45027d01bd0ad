#include "engine/core/module.h"

#include "engine/core/abstract_path.h"
#include "engine/core/entity_data.h"
#include "engine/core/file_lookup.h"
#include "engine/core/globals.h"
#include "engine/core/log.h"
#include "engine/core/math_classes.h"
#include "engine/core/pinned.h"
#include "engine/core/startup.h"
#include "engine/core/stream.h"
#include "engine/core/zip_stream.h"

namespace engine {

const ClassInfo& TEntityData::StaticClass() {
  return DescribeClass<TEntityData, Object>("TEntityData", [](auto& c) { c.template Field<&TEntityData::data>("data"); });
}

namespace core {

void InitModule() {
  if (!startup::Once("core")) return;
  class_registry::Register(Object::StaticClass());
  class_registry::Register(Stream::StaticClass());
  class_registry::Register(MemoryStream::StaticClass());
  class_registry::Register(FileStream::StaticClass());
  class_registry::Register(ZipStream::StaticClass());
  class_registry::Register(TGlobalVar::StaticClass());
  class_registry::Register(TEntityData::StaticClass());
  RegisterMathClasses();

  // Files are found without regard to case; "abstract::" names go through
  // the path table, "zip::" names into archives.
  streams::SetFileOpener(files::OpenFile);
  streams::RegisterProtocol("abstract", paths::OpenAbstract);
  streams::RegisterProtocol("zip", zip::OpenUrl);

  startup::AddShutdownStep(20, [] {
    log::Print("Terminate function");
    log::SetMode(0);
  });
  startup::AddShutdownStep(60, [] { pinned::Clear(); });
}

}  // namespace core
}  // namespace engine
