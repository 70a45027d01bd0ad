/*
 * Stores TContainer's elements in o in insertion order; Remove and Item treat any index outside 0
 * to Count() - 1 as absent, and AddLast answers Count() - 1 after appending.
 */
#include "engine/terrain/container.h"

namespace engine {

const ClassInfo& TContainer::StaticClass() {
  return DescribeClass<TContainer, Object>("TContainer");
}

void TContainer::AddFirst(Object* obj) { o.insert(o.begin(), Ref<Object>(obj)); }

int TContainer::AddLast(Object* obj) {
  o.emplace_back(obj);
  return Count() - 1;
}

void TContainer::Remove(int index) {
  if (index < 0 || index >= Count()) return;
  o.erase(o.begin() + index);
}

Object* TContainer::Item(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return o[static_cast<std::size_t>(index)].get();
}

}  // namespace engine
