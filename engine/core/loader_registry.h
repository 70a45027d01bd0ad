// LoaderRegistry: one map per asset kind (textures, meshes, materials) from a
// lower-case file extension, without the dot, to the loader object that reads
// files of that kind. Filled once at library start-up.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "engine/core/object.h"

namespace engine {

// The lower-cased extension of a path: the text after the last "." that no
// "/" (or "\") follows; empty when there is none.
std::string LowerExtension(std::string_view path);
std::string LowerText(std::string_view text);

template <class Loader>
class LoaderRegistry {
 public:
  // Enters a loader under an extension (compared in lower case); a later
  // entry under the same extension replaces the earlier one.
  void Register(std::string_view extension, Loader* loader) { map_[LowerText(extension)] = Ref<Loader>(loader); }
  // The loader for an extension, or null.
  Loader* Find(std::string_view extension) const {
    auto it = map_.find(LowerText(extension));
    return it == map_.end() ? nullptr : it->second.get();
  }
  // The loader for a path's extension, or null.
  Loader* ForPath(std::string_view path) const { return Find(LowerExtension(path)); }
  std::size_t Size() const { return map_.size(); }

 private:
  std::map<std::string, Ref<Loader>> map_;
};

}  // namespace engine
