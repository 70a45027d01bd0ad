/*
 * Implements the script list enumerator: Init copies a list's elements into the wrapper, HasNext
 * and NextObject walk that copy by position, and ListEnum makes and initialises a new one.
 */
#include "engine/script/list_enum_wrapper.h"

namespace engine::script {
const ClassInfo& TListEnumWrapper::StaticClass() {
  return DescribeClass<TListEnumWrapper, Object>("TListEnumWrapper");
}

TListEnumWrapper* TListEnumWrapper::Init(Object* list) {
  // Reset comes first, so a null list or one that is refused leaves an empty enumerator.
  items_.clear();
  next_ = 0;
  if (!list) return nullptr;
  const auto* source = dynamic_cast<const ObjectList*>(list);
  if (!source) throw ArgumentError("A " + list->Class().name + " is not a list");
  items_ = source->ListElements();
  return this;
}

int TListEnumWrapper::HasNext() const { return next_ < items_.size() ? 1 : 0; }

Object* TListEnumWrapper::NextObject() { return next_ < items_.size() ? items_[next_++].get() : nullptr; }

Ref<TListEnumWrapper> ListEnum(Object* list) {
  if (!list) return nullptr;
  Ref<TListEnumWrapper> e = New<TListEnumWrapper>();
  e->Init(list);
  return e;
}

}  // namespace engine::script
