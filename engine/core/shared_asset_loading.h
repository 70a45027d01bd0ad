// The loading procedure that textures and materials share: resolve the path,
// hand out a new handle on a reference that is already loaded, else read the
// file with the loader registered for its extension and enter the result in
// the kind's name map. The messages name the kind ("texture", "material").
#pragma once

#include <string>
#include <string_view>

#include "engine/core/abstract_path.h"
#include "engine/core/loader_registry.h"
#include "engine/core/log.h"
#include "engine/core/shared_name_map.h"

namespace engine {

// Flag bit of the loading functions: no warning when the path does not
// resolve or the loader fails.
inline constexpr int kLoadQuiet = 1;

// Reference must offer `refcount`, `name` and Instance() -> Ref<Handle>;
// Loader must offer Load(path) -> Ref<Reference>.
template <class Handle, class Reference, class Loader>
Ref<Handle> LoadSharedAsset(std::string_view url, int flags, std::string_view noun,
                            const LoaderRegistry<Loader>& loaders, SharedNameMap<Reference>& names) {
  const bool quiet = (flags & kLoadQuiet) != 0;
  const std::string failed = "Failed to load " + std::string(noun) + " \"";
  const std::string path = paths::AbstractPath(url);
  if (path.empty()) {
    if (!quiet) log::Warning(failed + std::string(url) + "\": Path not found.");
    return nullptr;
  }
  // A mapped reference without counting handles is stale: read the file again.
  if (Reference* ref = names.Find(path); ref && ref->refcount > 0) return ref->Instance();
  Loader* loader = loaders.ForPath(path);
  if (!loader) {
    log::Warning(failed + path + "\": No loader available for extension.");
    return nullptr;
  }
  log::AppLog("Loading " + std::string(noun) + " \"" + path + "\"...", log::kPlain);
  Ref<Loader> keepLoader(loader);
  Ref<Reference> ref = loader->Load(path);
  if (ref) {
    ref->name = path;
    names.Insert(path, ref.get());
    return ref->Instance();
  }
  if (!quiet) log::Warning(failed + path + "\".");
  return nullptr;
}

}  // namespace engine
