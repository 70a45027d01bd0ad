// TMaterialLoader: reads one kind of material file. Loaders are registered
// by extension in the material loader registry; LoadMaterial picks one by
// the extension of the resolved path.
#pragma once

#include <string>

#include "engine/core/class_registry.h"
#include "engine/core/loader_registry.h"
#include "engine/material/material_reference.h"

namespace engine {

class TMaterialLoader : public Object {
  ENGINE_CLASS(TMaterialLoader)
 public:
  std::string extension;

  // Reads the file at a resolved path into a new reference, or null. The
  // base class reads nothing: calling it is an engine error.
  virtual Ref<TMaterialReference> Load(const std::string& path);

  // Extension to loader; filled at library start-up.
  static LoaderRegistry<TMaterialLoader>& Registry();
};

}  // namespace engine
