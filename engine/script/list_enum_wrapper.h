// TListEnumWrapper (script name TListEnum): lets a script walk an engine
// list. ListEnum(list) makes one; HasNext and NextObject step through it.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/core/class_registry.h"

namespace engine::script {

// An engine list that scripts can walk: its elements in list order.
class ObjectList {
 public:
  virtual std::vector<Ref<Object>> ListElements() const = 0;

 protected:
  ~ObjectList() = default;
};

//@lua class rename=TListEnum
class TListEnumWrapper : public Object {
  ENGINE_CLASS(TListEnumWrapper)
 public:
  // Takes the list's elements, positioned before the first; returns this
  // enumerator, or null for a null list. ArgumentError for an object that
  // is no list.
  //@lua TListEnumWrapper Init(Object* list)
  TListEnumWrapper* Init(Object* list);
  //@lua int HasNext()
  int HasNext() const;        // 1 while an element remains
  //@lua Object NextObject()
  Object* NextObject();       // the next element (null past the end)
  //@lua TListEnumWrapper ObjectEnumerator()
  //@lua field _enum get=self->ObjectEnumerator()
  TListEnumWrapper* ObjectEnumerator() { return this; }

 private:
  // The enumerator: what was in the list at Init, and the position.
  std::vector<Ref<Object>> items_;
  std::size_t next_ = 0;
};

// A new enumerator over the list, or null for a null list.
//@lua global TListEnumWrapper ListEnum(Object* list)
Ref<TListEnumWrapper> ListEnum(Object* list);

}  // namespace engine::script
