#include "engine/terrain/container.h"

namespace engine {

namespace {
TContainer* Self(void* self) { return ClassBuilder<TContainer>::Self(self); }
int I(MethodCall& c, int i) { return static_cast<int>(c.NumberArg(i)); }
}  // namespace

const ClassInfo& TContainer::StaticClass() {
  return DescribeClass<TContainer, Object>("TContainer", [](ClassBuilder<TContainer>& b) {
    b.Field<&TContainer::o>("o");
    b.Field<&TContainer::space>("space");
    b.Method("AddFirst", [](void* s, MethodCall& c) { Self(s)->AddFirst(c.ObjectArg(0)); });
    b.Method("AddLast", [](void* s, MethodCall& c) { c.ReturnNumber(Self(s)->AddLast(c.ObjectArg(0))); });
    b.Method("Remove", [](void* s, MethodCall& c) { Self(s)->Remove(I(c, 0)); });
    b.Method("Count", [](void* s, MethodCall& c) { c.ReturnNumber(Self(s)->Count()); });
    b.Method("Item", [](void* s, MethodCall& c) { c.ReturnObject(Self(s)->Item(I(c, 0))); });
    b.Method("Clear", [](void* s, MethodCall&) { Self(s)->Clear(); });
  });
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
