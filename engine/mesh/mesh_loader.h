// TMeshLoader: reads one kind of mesh file into a new entity tree in the
// current world. Loaders are registered by extension in the mesh loader
// registry; LoadMesh picks one by the extension of the resolved path.
#pragma once

#include <string>

#include "engine/core/class_registry.h"
#include "engine/core/loader_registry.h"

namespace engine {

class TMesh;

class TMeshLoader : public Object {
  ENGINE_CLASS(TMeshLoader)
 public:
  std::string extension;

  // Reads the file at a resolved path into a new tree and returns its root,
  // or null. The base class reads nothing: calling it is an engine error.
  virtual Ref<TMesh> Load(const std::string& path);

  // Extension to loader; filled at library start-up.
  static LoaderRegistry<TMeshLoader>& Registry();
};

}  // namespace engine
