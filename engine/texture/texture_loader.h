// TTextureLoader: reads one kind of texture file. Loaders are registered by
// extension in the texture loader registry; LoadTexture picks one by the
// extension of the resolved path.
#pragma once

#include <string>

#include "engine/core/class_registry.h"
#include "engine/core/loader_registry.h"
#include "engine/texture/texture_reference.h"

namespace engine {

class TTextureLoader : public Object {
  ENGINE_CLASS(TTextureLoader)
 public:
  std::string extension;

  // Reads the file at a resolved path into a new reference, or null. The
  // base class reads nothing: calling it is an engine error.
  virtual Ref<TTextureReference> Load(const std::string& path);

  // Extension to loader; filled at library start-up.
  static LoaderRegistry<TTextureLoader>& Registry();
};

}  // namespace engine
