// TContainer: a growable array of objects, the terrain batch's queue of the
// sectors of one patch level. Elements keep the order they were added in.
#pragma once

#include <vector>

#include "engine/core/class_registry.h"

namespace engine {

class TContainer : public Object {
  ENGINE_CLASS(TContainer)
 public:
  std::vector<Ref<Object>> o;
  int space = -1;  // held, not used

  // Puts the object in front of the others.
  virtual void AddFirst(Object* obj);
  // Appends the object; returns its index.
  virtual int AddLast(Object* obj);
  // Cuts out the element at index; an index outside the array is ignored.
  virtual void Remove(int index);
  virtual int Count() const { return static_cast<int>(o.size()); }
  // The element at index, or null outside the array.
  virtual Object* Item(int index) const;
  virtual void Clear() { o.clear(); }
};

}  // namespace engine
