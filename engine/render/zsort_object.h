// TZSortObject: one depth-sorted surface of a camera (or a whole entity,
// without a surface). A camera keeps its records in an ordered map and draws
// them in ascending order: higher `order` first and, within one order, the
// farthest first (back to front). The comparison never answers "equal", so
// two records never collide in the map.
#pragma once

#include <set>

#include "engine/core/class_registry.h"

namespace engine {

class TEntity;
class TSurface;

class TZSortObject : public Object {
  ENGINE_CLASS(TZSortObject)
 public:
  Ref<TEntity> o;
  Ref<TSurface> surface;  // null for a whole entity
  float distsqrd = 0;     // squared distance from the camera
  int order = 0;          // the entity's draw order

  // 1 when this record sorts after the other, else -1 (never 0).
  int Compare(const TZSortObject& other) const {
    if (order != other.order) return order < other.order ? 1 : -1;
    return other.distsqrd > distsqrd ? 1 : -1;
  }

  // The map order: records that compare as equal keep their insertion
  // order.
  struct Less {
    bool operator()(const Ref<TZSortObject>& a, const Ref<TZSortObject>& b) const {
      if (a->order != b->order) return a->order > b->order;
      return a->distsqrd > b->distsqrd;
    }
  };
};

using ZSortMap = std::multiset<Ref<TZSortObject>, TZSortObject::Less>;

}  // namespace engine
