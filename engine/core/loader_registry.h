// LoaderRegistry: one map per asset kind (textures, meshes, materials) from a
// lower-case file extension, without the dot, to the loader object that reads
// files of that kind. Filled once at library start-up. AssetLoader: what the
// loader base class of every kind has in common.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "engine/core/error.h"
#include "engine/core/object.h"
#include "engine/core/path_text.h"

namespace engine {

// A path's registry key: its lower-cased extension (path_text.h).
using files::LowerExtension;

template <class Loader>
class LoaderRegistry {
 public:
  // Enters a loader under an extension (compared in lower case); a later
  // entry under the same extension replaces the earlier one.
  void Register(std::string_view extension, Loader* loader) { map_[files::Lower(extension)] = Ref<Loader>(loader); }
  // The loader for an extension, or null.
  Loader* Find(std::string_view extension) const {
    auto it = map_.find(files::Lower(extension));
    return it == map_.end() ? nullptr : it->second.get();
  }
  // The loader for a path's extension, or null.
  Loader* ForPath(std::string_view path) const { return Find(LowerExtension(path)); }
  std::size_t Size() const { return map_.size(); }

 private:
  std::map<std::string, Ref<Loader>> map_;
};

// The base of one kind's loaders: Kind is the kind's loader class (which
// derives from this and declares its class descriptor), Result what its
// loaders read a file into. Each loader reads one kind of file.
template <class Kind, class Result>
class AssetLoader : public Object {
 public:
  std::string extension;  // the first extension the loader was registered under

  // Reads the file at a resolved path into a new result, or null. The base
  // class reads nothing: calling it is an engine error.
  virtual Ref<Result> Load(const std::string&) {
    RuntimeError(Kind::StaticClass().name + " has no Load of its own.");
  }

  // Extension to loader; filled at library start-up.
  static LoaderRegistry<Kind>& Registry() {
    static auto* r = new LoaderRegistry<Kind>;  // lives for the whole process
    return *r;
  }
};

}  // namespace engine
