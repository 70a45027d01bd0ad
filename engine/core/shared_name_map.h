// SharedNameMap: the name map of one kind of shared asset reference (texture,
// material, shader program): key string to reference. The map holds its
// references, so a mapped reference is never reclaimed; a reference leaves it
// through EraseIfHolds when it is freed.
#pragma once

#include <map>
#include <string>

#include "engine/core/object.h"

namespace engine {

template <class Reference>
class SharedNameMap {
 public:
  // The entry under a key (compared exactly), or null.
  Reference* Find(const std::string& key) const {
    auto it = map_.find(key);
    return it == map_.end() ? nullptr : it->second.get();
  }
  // Enters a reference under a key, replacing any entry.
  void Insert(const std::string& key, Reference* ref) { map_[key] = Ref<Reference>(ref); }
  // Removes the entry under a key when it is this very reference. The entry
  // is taken out of the map before it is released, so the release never runs
  // while the map is being changed.
  void EraseIfHolds(const std::string& key, const Reference* ref) {
    auto it = map_.find(key);
    if (it == map_.end() || it->second.get() != ref) return;
    Ref<Reference> keep = std::move(it->second);
    map_.erase(it);
  }
  std::size_t Size() const { return map_.size(); }

 private:
  std::map<std::string, Ref<Reference>> map_;
};

}  // namespace engine
